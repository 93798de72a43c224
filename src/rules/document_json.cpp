#include "rules/document.h"

namespace pm {

std::expected<Document, std::string> read_document_json(std::string_view) {
  return std::unexpected(std::string("JSON reader not built yet"));
}

}  // namespace pm
