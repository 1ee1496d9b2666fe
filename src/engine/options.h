// SPDX-License-Identifier: MIT
#pragma once

namespace zorvane {

// Alignment indexes as the combo boxes order their items; -1 means nothing selected.
enum Align : int {
    AlignNone = -1,
    AlignLeft = 0,
    AlignCenter = 1,
    AlignRight = 2,
    AlignJustify = 3
};
// List-type indexes: 0 unordered; anything else, no selection included, is ordered.
enum ListType : int { ListNone = -1, ListUnordered = 0, ListOrdered = 1 };

// The states of the option controls, as one run reads them.
struct ConversionOptions {
    bool InHtmlBox = false;  // input is already HTML: tags and entities pass through
    bool PhpBox = false;     // output is a PHP script of echo statements
    bool HTMLBox = false;    // add the header and footer templates
    bool SemiBox = false;    // terminate every reference with ';'
    bool HexBox = false;     // hexadecimal references
    bool ParBox = false;     // wrap the text as one paragraph
    bool ListBox = false;    // each line becomes a list item
    bool MPAscii = false;    // only ASCII: every character above U+007F as a reference
    bool MPHtml5 = false;    // HTML 5: style="text-align:..." in place of the obsolete align=
    int PAlignBox = AlignLeft;
    int LAlignBox = AlignLeft;
    int LTypeBox = ListUnordered;
};

}  // namespace zorvane
