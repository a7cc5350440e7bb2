// cvdrop: the share extension, on the UI platform, driven from the terminal.
//
//   cvdrop [--share FILE]... [--text TEXT]... [--script FILE]
//
// The system starts a share extension with what another app shares; here the command line says
// it: each --share FILE offers that file as another app offers one (under its type and as a file
// address), each --text TEXT a piece of text, all as attachments of one shared item, in order.
// The screen is printed as text and a person types commands (tap, screen, ...; see the README),
// or --script runs the commands of a file. A first attachment that is not a PDF is refused before
// the extension starts, with status 1. The program ends when the share request ends (a successful
// upload, the close button, or nothing usable shared), with status 0 (1 when a script was waiting
// for the screen then: what it waited for never showed), or when the commands run out. It talks to
// the local platform server named by KESTROVA_PLATFORM_URL (the one
// kestrova uses, so that the student signed in there is the one who shares), else to the staging
// hosts. Its entitlements are the app's: the app group "group.com.kestrova.app" (defaults, cookies,
// files) and the keychain access group of the token, which both programs find under KESTROVA_HOME.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/extension/NSExtensionMain.h"
#include "platform/extension/UTType.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/SystemTexts.h"
#include "platform/views/CommandInterpreter.h"
#include "platform/views/Driver.h"
#include "platform/views/Localizer.h"
#include "platform/views/ScreenWaits.h"
#include "share-extension/CvdropContainer.h"

namespace {

struct Options {
    std::vector<std::string> runLoopArguments;
    std::vector<std::shared_ptr<extension::NSItemProvider>> attachments;
    // What the person named for the first attachment: a file's name, or nothing for a text.
    std::optional<std::string> firstFileName;
};

int usage(const std::string& problem) {
    std::cerr << "cvdrop: " << problem << "\n"
              << "usage: cvdrop [--share FILE]... [--text TEXT]... [--script FILE]\n";
    return 2;
}

std::optional<std::string> parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "--share") {
            auto file = value();
            if (!file) return "--share needs a file";
            std::error_code error;
            const auto path = std::filesystem::absolute(*file, error);
            if (error || !std::filesystem::is_regular_file(path, error)) return "no such file: " + *file;
            if (options.attachments.empty()) options.firstFileName = path.filename().string();
            options.attachments.push_back(
                extension::NSItemProvider::contentsOfURL(foundation::URL::fileURLWithPath(path.string())));
        } else if (argument == "--text") {
            auto text = value();
            if (!text) return "--text needs a text";
            auto provider = std::make_shared<extension::NSItemProvider>();
            provider->registerItem(extension::kUTTypePlainText, extension::NSSecureCoding(*text));
            options.attachments.push_back(std::move(provider));
        } else if (argument == "--script") {
            auto file = value();
            if (!file) return "--script needs a file";
            options.runLoopArguments = {"--script", *file};
        } else {
            return "unknown argument \"" + argument + "\"";
        }
    }
    return std::nullopt;
}

// The share sheet offers the extension only for what it can take: a shared item whose first
// attachment (the one the screen reads) is a PDF. Anything else is refused here, before the
// extension starts, and said so: the screen would end such a request at once and in silence, which
// reads as a share that went through. Gives the refusal, or nothing when the extension may start.
std::optional<std::string> refusal(const Options& options) {
    if (options.attachments.empty()) return std::nullopt;
    if (options.attachments.front()->hasItemConformingToTypeIdentifier(extension::kUTTypePDF)) return std::nullopt;
    const std::string what =
        options.firstFileName ? "\"" + *options.firstFileName + "\"" : std::string("the shared text");
    return what + " was refused: only a PDF file (.pdf) can be shared as a resume; nothing was uploaded";
}

double seconds(const std::string& text) {
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        throw views::DriverError("Not a number of seconds: " + text);
    }
}

// "wait-for-end [seconds]": waits for the upload's answer (30 seconds at most). The program ends
// with the request when the upload went through; the command fails when the answer came and the
// request is still open (the screen says why), or when nothing came in time.
void registerWaitForEndCommand() {
    views::CommandInterpreter::addCommand(
        "wait-for-end", [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() > 1) throw views::DriverError("Usage: wait-for-end [seconds]");
            const double limit = words.size() == 1 ? seconds(words[0]) : 30;
            // A button at work shows its progress indicator: "(loading...)", in the person's language.
            // Once the upload went through, the screen says so a moment before the request ends.
            const std::string working = ui::systemText("(loading...)");
            const std::string uploaded = foundation::NSLocalizedString("share_extension_resume_uploaded_message");
            // The screen's waits: in a script, timers run as the real time passes.
            const bool answered = driver.waitUntil(
                [&] {
                    const auto screen = driver.screenText();
                    return screen.find(working) == std::string::npos && screen.find(uploaded) == std::string::npos;
                },
                limit);
            std::ostringstream message;
            if (answered) message << "the share request is still open";
            else message << "the share request did not end within " << limit << " seconds";
            throw views::DriverError(message.str());
        },
        "wait-for-end [seconds] | waits for the upload's answer (30 seconds by default)");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto problem = parse(argc, argv, options)) return usage(*problem);
    if (auto refused = refusal(options)) {
        std::cerr << "cvdrop: " << *refused << "\n";
        return 1;
    }
    if (!kestrova::network_environment::platformOverride()) {
        std::cerr << "cvdrop: KESTROVA_PLATFORM_URL is not set: uploads go to the staging hosts\n";
    }

    views::setLocalizer([](const std::string& key) { return foundation::NSLocalizedString(key); });
    // The app's waits, the preview among what they wait for: it arrives a moment after the screen.
    views::registerScreenWaitCommands();
    registerWaitForEndCommand();
    // A script shows what a person sees: while it waits, the upload's timers (a try sent again after
    // a lost answer, the end a moment after the upload went through) run as the time passes.
    views::Driver::setVirtualClockWaits(views::Driver::VirtualClockWaits::asRealTimePasses);

    int status = 0;
    extension::NSExtensionMainArguments arguments;
    // The entry starts the principal class that the bundle's manifest names.
    kestrova::cvdrop::CvdropContainer::registerClass();
    if (!options.attachments.empty()) {
        auto item = std::make_shared<extension::NSExtensionItem>();
        item->attachments = options.attachments;
        arguments.inputItems.emplace_back(std::move(item));
    }
    auto commands = views::commandRunLoop(options.runLoopArguments, status);
    arguments.runLoop = [commands] {
        // The screen asks for the shared file as it appears and the file arrives a moment later:
        // the person's first screen shows it (or why not).
        views::Driver driver;
        driver.waitUntil([] { return extension::NSItemProvider::pendingLoadCount() == 0; }, 10);
        driver.settle();
        commands();
    };
    // The system dismisses an extension whose request ended and its process goes with it: here
    // the program ends, its output written.
    // A script's wait for the screen under way then fails instead: what it awaited did not show
    // before the screen went with the request. The script stops there, with its message and status 1,
    // as at the wait's deadline; a request that a script ends (close, an upload that went through,
    // "wait-for-end") still ends the program with status 0. A person at the terminal watches the
    // screen: the request's end ends the program as it always does.
    const bool scripted = !options.runLoopArguments.empty();
    arguments.requestDidEnd = [scripted](extension::NSExtensionContext::Ending ending,
                                         const std::optional<foundation::NSError>&) {
        const bool completed = ending == extension::NSExtensionContext::Ending::completed;
        std::cout << (completed ? "The share request is complete.\n" : "The share request was cancelled.\n");
        std::cout.flush();
        std::cerr.flush();
        if (scripted && views::endScreenWaitUnderWay(completed ? "the share request completed first"
                                                               : "the share request was cancelled first"))
            return;
        std::_Exit(0);
    };
    extension::NSExtensionMain(argc, argv, std::move(arguments));
    std::cout.flush();
    std::cerr.flush();
    // As kestrova: the clients' worker queues run to the very end, so no static destructors.
    std::_Exit(status);
}
