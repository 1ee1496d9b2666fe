#pragma once

namespace zorvane::app {

// The windows name Windows fonts; on systems without them, look-alikes that
// carry Cyrillic stand in.
void InstallFontSubstitutes();

}  // namespace zorvane::app
