#pragma once
#include <QString>

class QWidget;

namespace cangshu {

// The system's message boxes: notices titled "提示" with a warning icon, success notices
// with an information icon, Yes/No questions titled "确认" or "提示确认".
void showNotice(QWidget* parent, const QString& text);
void showSuccess(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);
// Yes/No with a warning (exclamation) icon; true on Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& title = QStringLiteral("确认"));
// Yes/No with an information icon, title "提示确认".
bool askInformation(QWidget* parent, const QString& text);
// "是否继续添加？" after a record of a batch: Yes/No, title "提示", Yes the default so that
// Enter goes on with the batch.
bool askToGoOn(QWidget* parent, const QString& text);
// Yes/No/Cancel with a question icon, title "提示", Yes the default.
enum class Answer { Yes, No, Cancel };
Answer askYesNoCancel(QWidget* parent, const QString& text);

} // namespace cangshu
