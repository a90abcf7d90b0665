#include "tools/BodyTable.h"

#include "host/codec/MaskFields.h"

namespace dumptool {

std::string CellText(IBizField& field, bool showSecrets) {
    // Raw data is never masked: its length tells nothing secret.
    if (field.GetFieldType() == 'R') return std::to_string(field.GetRawLength());
    if (!showSecrets && IsMaskedFieldName(field.GetName())) return kMaskedText;
    return field.GetValue().ToText();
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
