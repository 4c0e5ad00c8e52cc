// The system's ANSI code page behind automation::CodePage.
#pragma once

#include "automation/entry.h"

namespace corvel::com {

class AnsiCodePage final : public automation::CodePage {
 public:
  std::u16string decode(std::string_view bytes) const override;
  std::string encode(std::u16string_view text) const override;
};

}  // namespace corvel::com
