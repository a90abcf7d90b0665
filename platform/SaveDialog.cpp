#include "platform/SaveDialog.h"

#include <QFileDialog>

#include "platform/Text.h"

namespace platform {

namespace {

class QtSaveDialog final : public SaveDialog {
public:
    QtSaveDialog(QWidget* parent, const std::string& filter, const std::string& suffix)
        : dialog_(new QFileDialog(parent)) {
        dialog_->setObjectName("SaveDialog1");
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setNameFilter(ToQ(filter));
        dialog_->setDefaultSuffix(ToQ(suffix));
        // Non-native, so hosts and tests can answer it like any widget.
        dialog_->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    }

    std::optional<std::string> Execute() override {
        if (dialog_->exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog_->selectedFiles();
        std::string chosen = files.isEmpty() ? std::string() : FromQ(files.front());
        if (!chosen.empty()) dialog_->selectFile(files.front());
        return chosen;
    }

private:
    QFileDialog* dialog_;  // owned by the parent widget
};

}  // namespace

std::unique_ptr<SaveDialog> MakeQtSaveDialog(QWidget* parent, const std::string& qtFilter,
                                             const std::string& defaultSuffix) {
    return std::make_unique<QtSaveDialog>(parent, qtFilter, defaultSuffix);
}

}  // namespace platform
