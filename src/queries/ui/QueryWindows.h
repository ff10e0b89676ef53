#pragma once
#include "queries/CirculationHistory.h"
#include "shell/WindowFactories.h"

namespace cangshu {

class IcCardDevice;

// Connects the main window's commands to the kinds' catalogue queries and circulation history
// lists (also the day's lists of the "today" menu), the readers' query, the fine window, the
// fines list and the fines statistics.
// Other windows open a history list by key with {"reader": number} or {"item": number}, and
// the fine window by "Fine".
void addQueryWindows(WindowFactories& factories);

// A history list asked for by another window, searched by the reader or item of `argument`
// ({"reader": number} or {"item": number}), modal over `owner`.
void showHistoryFor(Database& db, const Home& home, HistoryList list, const QVariant& argument,
                    QWidget* owner, IcCardDevice* card = nullptr);

} // namespace cangshu
