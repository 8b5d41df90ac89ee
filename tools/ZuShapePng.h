// A composed line drawn into a PNG file through FreeType: each glyph in its
// own font at its pen position plus its offset, with a guide at the
// justification width.
#pragma once

#include <string>

#include "ZuShapeLine.h"

namespace zushape {

// False with a message when the file cannot be written.
bool WritePng(const ShapedLine& line, const std::string& path, std::string* error);

}  // namespace zushape
