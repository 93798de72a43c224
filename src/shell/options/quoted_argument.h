#pragma once
// One argument of a Windows command line, written so that the program's own parsing of its
// command line gives back exactly the text: in quotation marks, with the backslashes before a
// quotation mark (one of the text's or the closing one) doubled and its own marks escaped.
#include <string>
#include <string_view>

namespace pm {

[[nodiscard]] std::string quoted_argument(std::string_view text);

}  // namespace pm
