#pragma once
#include <QMetaType>
#include <QVariantMap>
#include <functional>

namespace cangshu {

// What an editor hands the master-catalogue window it opens by key: where the columns of the
// chosen row go. The window calls it only when a row was chosen.
struct MasterChoice {
    std::function<void(const QVariantMap& columns)> take;
};

} // namespace cangshu

Q_DECLARE_METATYPE(cangshu::MasterChoice)
