#pragma once
#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;

namespace cangshu {

// The row at the foot of a small editor: "保存(&S)" running `save` and "取消(&C)" rejecting
// the dialog, on the right; neither is a default button, so Enter stays with the fields.
QHBoxLayout* saveCancelRow(QDialog* dialog, const std::function<void()>& save);

} // namespace cangshu
