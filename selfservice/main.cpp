// Pultra, the self-service kiosk: the main form first, then the keyboard and the tile chooser
// it uses; everything runs from the main form's timers.
//
// The program hooks (ProgramHooks.h) take the prefix PULTRA_: the state file receives what the
// form shows after every timer tick and handler that changed it. A closing signal closes the
// form without the password and stores its placement.

#include "CommandLine.h"
#include "ProgramHooks.h"
#include "Pultra_Main.h"
#include "QtMessages.h"
#include "SI_Typ.h"
#include "fKlavesnice.h"
#include "fVyberBTN.h"

#include <QApplication>

namespace {

const TProgramUsage Usage{
    "pultra", SI_VERSION,
    "Pultra, the self-service kiosk: a runner puts his card into the station and sees his\n"
    "start list or result; logged in, he asks the results program for changes of his entry.\n"
    "It runs full screen; to close it, click the clock and type the password.\n"
    "\n"
    "Start it in its own folder: its settings are Pultra.ini in the current folder (made\n"
    "there at the first start, stored at every close), with its logs (Protokol.txt) and its\n"
    "data (Data_Sam) beside it.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY    the desktop the window goes to\n"
    "  QT_QPA_PLATFORM             offscreen: no window at all\n"
    "  TZ                          the local time of the clock and the logs\n"
    "  PULTRA_STATE_FILE, PULTRA_SCREENSHOT, PULTRA_CLICK_FILE\n"
    "                              for tests and demos: what the window shows, its picture on\n"
    "                              SIGUSR1, a button SIGUSR2 presses\n"};

} // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerUsage(argc, argv, Usage)) {
        return *status;
    }
    // Before anything reads the settings or the ports.
    SI_Typ::ProgramKind = SI_Typ::KindSelfService;
    QApplication app(argc, argv);
    QApplication::setApplicationName("pultra");
    TProgramHooks hooks("PULTRA_");

    TQtMessages messages;
    Dialogs::SetMessages(&messages);

    TPultra_Main form;
    messages.SetParent(&form);
    TKlavesnice klavesnice(&form);
    fKlavesnice::Klavesnice = &klavesnice;
    TVyberBTN vyber(&form);
    vyber.DruhZav = [] { return Pultra::Inf.DruhZav; };
    form.SetVyber(&vyber);

    if (auto hook = hooks.StateHook([&form] { return form.StateText(); })) {
        form.SetTickHook(std::move(hook));
    }
    hooks.SetBeforeSignalClose([&form] { form.ZavritBezHesla(); });
    hooks.Watch(form);

    form.show();
    const int rc = QApplication::exec();
    fKlavesnice::Klavesnice = nullptr;
    Dialogs::SetMessages(nullptr);
    return rc;
}
