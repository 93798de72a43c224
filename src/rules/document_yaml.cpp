#include "rules/document.h"

namespace pm {

std::expected<Document, std::string> read_document_yaml(std::string_view) {
  return std::unexpected(std::string("YAML reader not built yet"));
}

}  // namespace pm
