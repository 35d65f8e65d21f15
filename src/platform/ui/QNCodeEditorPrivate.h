#pragma once
// Helpers shared by the sources of TQNCodeEditor (QNCodeEditor*.cpp); not for other units.

#include <algorithm>

namespace QNCodeEditorPrivate {

// The control's margin that shows the gutter texts (line numbers), the leftmost.
constexpr int GutterTextMargin = 0;

// Scintilla takes positions and counts as unsigned long; ours are signed and never below 0.
inline unsigned long U(long Value)
{
    return static_cast<unsigned long>(std::max(0L, Value));
}

} // namespace QNCodeEditorPrivate
