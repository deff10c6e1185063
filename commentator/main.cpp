// Hlasvel, the commentator: the main window and the message loop.
//
// The program hooks (ProgramHooks.h) take the prefix HLASVEL_: the state file receives what the
// main window shows after every tick that changed it, SIGUSR1 saves a picture of every shown
// window, SIGTERM closes the window as its close button does.

#include "AboutTexts.h"
#include "CommandLine.h"
#include "KomentTools.h"
#include "PipZvuk.h"
#include "ProgramHooks.h"
#include "QtMessages.h"
#include "SI_Typ.h"
#include "fQZ_Mez.h"
#include "platform/Paths.h"

#include <QApplication>

#include <filesystem>

namespace {

const TProgramUsage Usage{
    "hlasvel", fAbout::CommentatorVersion,
    "Hlasvel, the commentator: follows the results program's punches live and shows the\n"
    "speaker each runner's splits and places per category, newest first.\n"
    "\n"
    "Start it in its own folder: its settings are Hlasvel.ini in the current folder (made\n"
    "there at the first start, stored at every close); its race data go to Data_Kom beside\n"
    "the program (in the current folder when the program's folder cannot be written), the\n"
    "files it prints are taken from the folder print beside Hlasvel.ini.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY    the desktop the window goes to\n"
    "  QT_QPA_PLATFORM             offscreen: no window at all\n"
    "  CUPS_SERVER, LPDEST, PRINTER  the print server and its default queue\n"
    "  TZ                          the local time of the race clock\n"
    "  HLASVEL_STATE_FILE, HLASVEL_SCREENSHOT, HLASVEL_CLICK_FILE\n"
    "                              for tests and demos: what the window shows, pictures of\n"
    "                              the windows on SIGUSR1, a button SIGUSR2 presses\n"};

} // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerUsage(argc, argv, Usage)) {
        return *status;
    }
    SI_Typ::ProgramKind = SI_Typ::KindCommentator;
    QApplication app(argc, argv);
    TQtMessages::SetApplicationTitle("Hlasvel");
    TProgramHooks hooks("HLASVEL_");

    std::error_code ec;
    std::filesystem::create_directories(Koment::PrintFolder(), ec);
    TQtMessages messages;
    Dialogs::SetMessages(&messages);

    TPipZvuk zvuk((platform::ProgramDir() / "pip.wav").string());
    TfQZ_Mez::TVolby volby;
    volby.Zvuk = &zvuk;
    TfQZ_Mez form(volby);
    messages.SetParent(&form);
    if (auto hook = hooks.StateHook([&form] { return form.StateText(); })) {
        form.SetTickHook(std::move(hook));
    }
    hooks.Watch(form);

    form.show();
    const int rc = QApplication::exec();
    Dialogs::SetMessages(nullptr);
    return rc;
}
