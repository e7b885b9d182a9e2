// The template document free.kvx that the program carries (packed at build
// time from resources/template).
#include <cstddef>
#include <string_view>

#include "wordprocessor/wordprocessor.h"

namespace wp::generated {
extern const unsigned char kTemplateBytes[];
extern const std::size_t kTemplateSize;
}  // namespace wp::generated

namespace wp {

std::string_view EmbeddedTemplateBytes() {
  return std::string_view(reinterpret_cast<const char*>(generated::kTemplateBytes), generated::kTemplateSize);
}

}  // namespace wp
