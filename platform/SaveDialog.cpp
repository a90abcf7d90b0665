#include "platform/SaveDialog.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <array>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Icons and type names from the name alone. Qt's own provider reads a
// file's first bytes to guess its type, which blocks for ever on files such
// as /proc/kmsg. The icons are the style's: the icon theme a desktop may
// lack gives null icons, which the dialog warns of when it scales them.
// They are made once, here on the GUI thread: the dialog's model asks for
// them from its own thread and again for every change in its folder.
class NameOnlyIconProvider final : public QAbstractFileIconProvider {
public:
    NameOnlyIconProvider() {
        setOptions(DontUseCustomDirectoryIcons);
        for (size_t type = Computer; type <= File; ++type)
            icons_[type] = QApplication::style()->standardIcon(Standard(static_cast<IconType>(type)));
    }
    QIcon icon(IconType type) const override { return icons_[static_cast<size_t>(type)]; }
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QStringLiteral("Folder");
        return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix() + QStringLiteral(" File");
    }

private:
    static QStyle::StandardPixmap Standard(IconType type) {
        switch (type) {
            case Computer:
                return QStyle::SP_ComputerIcon;
            case Desktop:
                return QStyle::SP_DesktopIcon;
            case Trashcan:
                return QStyle::SP_TrashIcon;
            case Network:
                return QStyle::SP_DriveNetIcon;
            case Drive:
                return QStyle::SP_DriveHDIcon;
            case Folder:
                return QStyle::SP_DirIcon;
            case File:
                break;
        }
        return QStyle::SP_FileIcon;
    }

    std::array<QIcon, File + 1> icons_;
};

// A file dialog reads its history from the user's shared Qt settings
// (QtProject.conf) when made and writes it back when freed, with no option
// to turn that off. The host's process is not ours to leave traces in, nor
// may another program's last folder decide where ours starts: while one of
// ours is made or freed, those settings live in a throwaway folder.
class ScratchDialogSettings {
public:
    ScratchDialogSettings() {
        const QSettings probe(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("QtProject"));
        previous_ = QFileInfo(probe.fileName()).absolutePath();
        if (scratch_.isValid())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch_.path());
    }
    ~ScratchDialogSettings() {
        if (scratch_.isValid()) QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, previous_);
    }
    ScratchDialogSettings(const ScratchDialogSettings&) = delete;
    ScratchDialogSettings& operator=(const ScratchDialogSettings&) = delete;

private:
    QTemporaryDir scratch_;
    QString previous_;
};

class QtSaveDialog final : public SaveDialog {
public:
    QtSaveDialog(QWidget* parent, const std::string& filter, const std::string& suffix) {
        const ScratchDialogSettings scratch;
        dialog_ = new QFileDialog(parent);
        dialog_->setObjectName("SaveDialog1");
        dialog_->setAcceptMode(QFileDialog::AcceptSave);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setNameFilter(ToQ(filter));
        dialog_->setDefaultSuffix(ToQ(suffix));
        // Non-native, so hosts and tests can answer it like any widget; links
        // are left to the save, which follows them itself.
        dialog_->setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog |
                            QFileDialog::DontResolveSymlinks | QFileDialog::DontUseCustomDirectoryIcons);
        dialog_->setIconProvider(&icons_);
    }

    // Before the parent frees the dialog, and while the settings are scratch.
    ~QtSaveDialog() override {
        const ScratchDialogSettings scratch;
        delete dialog_.data();
    }

    std::optional<std::string> Execute() override {
        const QPointer<QFileDialog> dialog = dialog_;
        if (!dialog) return std::nullopt;
        const int result = dialog->exec();
        // The host may have freed the window during the dialog's event loop,
        // and this object and the dialog with it.
        if (!dialog || result != QDialog::Accepted) return std::nullopt;
        if (IsBlank(NamePart(FromQ(TypedName(*dialog))))) return std::string();
        const QStringList files = dialog->selectedFiles();
        std::string chosen = files.isEmpty() ? std::string() : FromQ(files.front());
        if (!chosen.empty()) dialog->selectFile(files.front());
        return chosen;
    }

private:
    // The name as typed, before the dialog adds the folder and the suffix.
    static QString TypedName(QFileDialog& dialog) {
        if (const auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            return edit->text();
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return QString();
        QString name = QFileInfo(files.front()).fileName();
        const QString added = "." + dialog.defaultSuffix();
        if (name.endsWith(added)) name.chop(added.size());
        return name;
    }

    NameOnlyIconProvider icons_;
    QPointer<QFileDialog> dialog_;  // a child of the parent widget
};

}  // namespace

std::unique_ptr<SaveDialog> MakeQtSaveDialog(QWidget* parent, const std::string& qtFilter,
                                             const std::string& defaultSuffix) {
    return std::make_unique<QtSaveDialog>(parent, qtFilter, defaultSuffix);
}

}  // namespace platform
