#include "tools/BodyTable.h"

#include "logformat/CellText.h"
#include "logformat/MaskFields.h"

namespace dumptool {

std::string CellText(IBizField& field, bool showSecrets) {
    return logformat::CellText(field, !showSecrets && logformat::IsMaskedFieldName(field.GetName()));
}

Table ReadTable(IBizUnpacker& body, bool showSecrets) {
    Table table;
    const int32_t fieldCount = body.GetFieldCount();
    for (int32_t i = 0; i < fieldCount; ++i)
        table.fields.push_back(body.GetField(Variant(i))->GetName());
    for (body.First(); !body.Eof(); body.Next()) {
        std::vector<std::string> row;
        row.reserve(table.fields.size());
        for (int32_t i = 0; i < fieldCount; ++i)
            row.push_back(CellText(*body.GetField(Variant(i)), showSecrets));
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace dumptool
