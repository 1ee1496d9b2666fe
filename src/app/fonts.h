// SPDX-License-Identifier: MIT
#pragma once

namespace zorvane::app {

// The windows name fonts that many systems lack; without them, look-alikes that
// carry Cyrillic stand in.
void InstallFontSubstitutes();

}  // namespace zorvane::app
