#pragma once
#include "CatalogueWindow.h"
#include "RecordEditor.h"
#include "workstation/WindowFactories.h"

namespace cangshu {

// What the catalogue windows and record editors read from the logged-in workstation.
CatalogueSettings catalogueSettings(const ShellContext& c);
RecordEditorSettings editorSettings(const ShellContext& c);

} // namespace cangshu
