// Reading an opened body unpacker into cell texts, with the window's rules
// (logformat/CellText.h).
#pragma once

#include "CollectObject.h"
#include "tools/DecodedEntry.h"

namespace dumptool {

// The text of one cell of the current row.
std::string CellText(IBizField& field, bool showSecrets);

// Every row from the first; may throw what the unpacker throws.
Table ReadTable(IBizUnpacker& body, bool showSecrets);

}  // namespace dumptool
