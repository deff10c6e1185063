// Cardvane, the chip reader: one instance per program file and user, then the main window.
//
// The program hooks (ProgramHooks.h) take the prefix CARDVANE_: the state file receives what the
// window shows after every timer tick that changed it.

#include "AboutTexts.h"
#include "CommandLine.h"
#include "ProgramHooks.h"
#include "QZ_SI.h"
#include "QtMessages.h"
#include "SI_Typ.h"
#include "SingleInstance.h"
#include "fDefTisk.h"

#include <QApplication>

#include <cstdio>

namespace {

const TProgramUsage Usage{
    "cardvane", fAbout::ReaderVersion,
    "Cardvane, the chip reader: reads SI cards from the stations on the serial ports (COM1 to\n"
    "COM18) into chip data files for the results program, drives a display station, prints\n"
    "what the results program drops into its print folder and answers its ORIS requests.\n"
    "\n"
    "Start it in the event folder: its settings are QZ_SI.ini in the current folder (made\n"
    "there at the first start, stored at every close); the chip data files go beside it unless\n"
    "the settings name another folder. One runs per program file and user.\n"
    "\n"
    "Environment:\n"
    "  DISPLAY, WAYLAND_DISPLAY    the desktop the window goes to\n"
    "  QT_QPA_PLATFORM             offscreen: no window at all\n"
    "  CUPS_SERVER, LPDEST, PRINTER  the print server and its default queue\n"
    "  https_proxy, no_proxy       the way to the ORIS server\n"
    "  TZ                          the local time cards and files are stamped with\n"
    "  CARDVANE_STATE_FILE, CARDVANE_SCREENSHOT, CARDVANE_CLICK_FILE\n"
    "                              for tests and demos: what the window shows, its picture on\n"
    "                              SIGUSR1, a button SIGUSR2 presses\n"};

} // namespace

int main(int argc, char** argv) {
    if (const auto status = AnswerUsage(argc, argv, Usage)) {
        return *status;
    }
    SI_Typ::ProgramKind = SI_Typ::KindReader;
    QApplication app(argc, argv);
    QZ_SI::InitApplication();

    // Before anything touches a settings file or a port.
    TSingleInstance instance(TSingleInstance::KeyFor(QCoreApplication::applicationFilePath()));
    if (!instance.Claim()) {
        std::fprintf(stderr, "cardvane: already running from this program file; its window was "
                             "brought to the front.\n");
        return 0;
    }
    TProgramHooks hooks("CARDVANE_");

    fDefTisk::VytvorTiskovouSlozku();
    TQtMessages messages;
    Dialogs::SetMessages(&messages);

    // The main window first: its creation (settings, ports, detection) uses none of the other
    // forms; it then makes them in their order (TfSetCom, TAboutBox, TfCisZav, TfFont,
    // TDefTisk, TfZapKont, TPikt) and starts its timers.
    TfQZ_SI form;
    messages.SetParent(&form);
    instance.onRaise = [&form] { form.BringToFront(); };

    if (auto hook = hooks.StateHook([&form] { return form.StateText(); })) {
        form.SetTickHook(std::move(hook));
    }
    hooks.Watch(form);

    form.show();
    const int rc = QApplication::exec();
    Dialogs::SetMessages(nullptr);
    return rc;
}
