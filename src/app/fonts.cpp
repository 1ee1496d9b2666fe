// SPDX-License-Identifier: MIT
#include "fonts.h"

#include <QFont>
#include <QStringList>

namespace zorvane::app {

// Fills Qt's application-wide substitution table, which font matching consults when a requested
// family is missing; each list is tried in order, so DejaVu comes last, and main calls this before
// it builds the windows.
void InstallFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
    QFont::insertSubstitutions(QStringLiteral("Century Gothic"),
                               {QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")});
}

}  // namespace zorvane::app
