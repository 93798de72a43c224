#pragma once
// A folder created together with every missing parent.
#include <expected>
#include <string>
#include <string_view>

namespace pm::win {

// Nothing when the folder exists afterwards; else the I/O failure's display text.
[[nodiscard]] std::expected<void, std::string> create_folder_tree(std::string_view path);

}  // namespace pm::win
