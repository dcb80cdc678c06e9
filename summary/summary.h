// The side panel's summary list: adding the current result and the export.
#pragma once

namespace kv {

void on_add_item_clicked();
void on_export_excel_clicked();

}  // namespace kv
