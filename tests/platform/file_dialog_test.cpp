// The real file dialogs behind the Browse buttons, answered from inside their
// own event loop the way a user would answer them.
#include "platform/file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <unistd.h>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}

namespace bypass {
namespace {

// Waits for the file dialog to open and lets the test look at it and answer
// it. Any other modal window meanwhile (an overwrite question, say) fails the
// test and is closed, so nothing hangs.
class DialogAnswerer {
  public:
    explicit DialogAnswerer(std::function<void(QFileDialog&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start(20);
    }
    bool answered() const { return answered_; }

  private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered_) {
            if (answeredDialog_.isNull()) {
                poll_.stop(); // the dialog has closed: this answer is done
            } else if (modal != nullptr && modal != answeredDialog_) {
                ADD_FAILURE() << "unexpected modal window: " << modal->windowTitle().toStdString();
                modal->close();
            } else if (++pollsSinceAnswer_ == 250) {
                ADD_FAILURE() << "the dialog did not close after its answer";
                answeredDialog_->reject();
            }
            return;
        }
        if (modal == nullptr) {
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            ADD_FAILURE() << "unexpected modal window: " << modal->windowTitle().toStdString();
            modal->close();
            return;
        }
        answered_ = true;
        answeredDialog_ = dialog;
        // Answered from a timer of its own: a timer does not fire again while
        // its own handler runs, and this one must keep watching for a question
        // that the answer might raise.
        QTimer::singleShot(0, dialog, [this, dialog] { answer_(*dialog); });
    }

    std::function<void(QFileDialog&)> answer_;
    QTimer poll_;
    bool answered_ = false;
    int pollsSinceAnswer_ = 0;
    QPointer<QFileDialog> answeredDialog_;
};

// Types the path into the dialog's file name box, as the user would.
void typeFileName(QFileDialog& dialog, const QString& path) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
}

class FileDialogTest : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_dialog"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    QString path(const char* name) const {
        return QString::fromStdString((folder / name).string());
    }

    std::filesystem::path folder;
};

TEST_F(FileDialogTest, SaveDialogTakesAnExistingFileWithoutAskingAndIsProposedNextTime) {
    std::ofstream(folder / "report") << "an earlier report\n";
    FileDialog dialogs;

    DialogAnswerer answer([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 1);
        EXPECT_EQ(types->currentText(), "All Files (*.*)");
        // Names without a dot are listed too.
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->nameFilters(), QStringList{QStringLiteral("*")});
        typeFileName(dialog, path("report"));
        static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
    });
    const std::optional<QString> chosen = dialogs.askSaveFileName(nullptr);
    EXPECT_TRUE(answer.answered());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, path("report"));
    EXPECT_EQ(dialogs.fileName(), path("report"));

    // The open dialog proposes it, and takes a file that does not exist yet.
    DialogAnswerer answerOpen([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.selectedFiles(), QStringList{path("report")});
        typeFileName(dialog, path("not-yet.txt"));
        static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
    });
    const std::optional<QString> opened = dialogs.askOpenFileName(nullptr);
    EXPECT_TRUE(answerOpen.answered());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(*opened, path("not-yet.txt"));
}

TEST_F(FileDialogTest, CancelReturnsNothingAndKeepsTheLastPath) {
    FileDialog dialogs;
    DialogAnswerer choose([&](QFileDialog& dialog) {
        typeFileName(dialog, path("list.txt"));
        static_cast<QDialog&>(dialog).accept(); // as the dialog's own button does
    });
    ASSERT_TRUE(dialogs.askOpenFileName(nullptr).has_value());

    DialogAnswerer cancel([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.askSaveFileName(nullptr).has_value());
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(dialogs.fileName(), path("list.txt"));
}

// A folder proposed (the one a report went to in an earlier session) opens
// the dialog in it with no name chosen; a file proposed is chosen in its own.
TEST_F(FileDialogTest, AProposedFolderOpensTheDialogInItAndAFileIsChosenInItsFolder) {
    const std::filesystem::path reports = folder / "reports";
    std::filesystem::create_directory(reports);
    FileDialog dialogs;
    dialogs.setFileName(QString::fromStdString(reports.string()));
    DialogAnswerer inFolder([&](QFileDialog& dialog) {
        EXPECT_EQ(QDir::cleanPath(dialog.directory().absolutePath()).toStdString(),
                  reports.string());
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "");
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.askSaveFileName(nullptr).has_value());
    EXPECT_TRUE(inFolder.answered());

    dialogs.setFileName(QString::fromStdString((reports / "last.txt").string()));
    DialogAnswerer onFile([&](QFileDialog& dialog) {
        EXPECT_EQ(QDir::cleanPath(dialog.directory().absolutePath()).toStdString(),
                  reports.string());
        EXPECT_EQ(dialog.selectedFiles(),
                  QStringList{QString::fromStdString((reports / "last.txt").string())});
        dialog.reject();
    });
    EXPECT_FALSE(dialogs.askSaveFileName(nullptr).has_value());
    EXPECT_TRUE(onFile.answered());
}

TEST_F(FileDialogTest, FileTypesGiveANameTypedWithoutExtensionTheChosenTypesOne) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.nameFilters = {QStringLiteral("CSV files (*.csv)"),
                           QStringLiteral("Touchstone one-port files (*.s1p)")};
    request.confirmOverwrite = true;
    const struct {
        int type;
        const char* typed;
        const char* chosen;
    } cases[] = {
        {0, "curve", "curve.csv"}, {1, "curve", "curve.s1p"}, {1, "curve.csv", "curve.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        DialogAnswerer answer([&](QFileDialog& dialog) {
            EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            ASSERT_EQ(types->count(), 2);
            EXPECT_EQ(types->itemText(1), "Touchstone one-port files (*.s1p)");
            // As the user picks the type from the list.
            types->setCurrentIndex(c.type);
            emit types->activated(c.type);
            emit types->textActivated(types->itemText(c.type));
            typeFileName(dialog, path(c.typed));
            static_cast<QDialog&>(dialog).accept();
        });
        const std::optional<QString> chosen = askFileName(nullptr, request);
        EXPECT_TRUE(answer.answered());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, path(c.chosen));
    }
    EXPECT_EQ(nameFilterSuffix(QStringLiteral("Touchstone files (*.s1p *.s2p)")), "s1p");
    EXPECT_EQ(nameFilterSuffix(allFilesFilter()), "");
}

} // namespace
} // namespace bypass
