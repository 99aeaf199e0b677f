/*
 * Declares the simulator's command line and reads it into SimOptions. Declare() must run on the
 * parser before it processes the arguments; Read() then checks every option. The enumerated
 * options map a value's position in its list to the matching enum or byte. Temperatures are tenths
 * in the chosen unit, and their defaults come from ThermometerState's Celsius values converted to
 * that unit. Read() fails with a one-line error, leaving the caller to exit.
 */
#include "simoptions.h"

#include "thermometermodel.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// The --help text, also quoted in the exit-status contract: 2 for a bad command line.
const char kDescription[] =
    "Simulates an R9 or R9 Pro infrared thermometer on a pseudo-terminal, or with --pipe on a\n"
    "local socket (a named pipe on Windows, where it is the only way), for Kestrim.\n"
    "\n"
    "The first line on standard output is what to open: the pseudo-terminal's device, or\n"
    "pipe:NAME (or use --link). The simulator answers the settings request with its settings\n"
    "report, the environment query with the environment temperature, and a settings command\n"
    "by applying it and acknowledging (result 1 and nothing applied when a value is out of\n"
    "range, or with --ack-fail). Every frame is logged on standard error as\n"
    "\"rx 55 AA 05 01 05\" (received) or \"tx ...\" (sent).\n"
    "\n"
    "Commands on standard input, one a line:\n"
    "  36.5                       take a reading, in the current unit\n"
    "  12                         in count mode: a count\n"
    "  raw 55 AA 07 04 6D 01 78   send these bytes as they are (spaces optional)\n"
    "  env 22.5                   set the environment temperature, in the current unit\n"
    "  late-report                answer the next settings command with a stale report first\n"
    "  lose-ack                   take the next settings command, but never acknowledge it\n"
    "  lose-report                never answer the next settings request\n"
    "  quit                       end, as SIGTERM does\n"
    "At the end of standard input it goes on serving the host until SIGINT or SIGTERM\n"
    "(Ctrl+C).\n"
    "Temperatures are tenths of a degree on the wire: 0 to 6553.5.\n"
    "\n"
    "Example, in Kestrim's working folder (then connect to COM3):\n"
    "  kestrim-sim --link Ports/com3 --every 5\n"
    "\n"
    "Exit status: 0 after SIGINT or SIGTERM, 2 for a bad command line, 1 when the\n"
    "pseudo-terminal, the pipe or the link cannot be made.";

struct Choice {
    const char *option;
    QStringList values; // a value's position is what it stands for
};

// The position of the option's value in choice.values; fallback when the option is not given.
std::optional<int> ReadChoice(const QCommandLineParser &parser, const Choice &choice, int fallback,
                              QString &error)
{
    // The value is lower-cased before lookup, so "--unit F" finds "f" at index 1.
    const QString name = QLatin1String(choice.option);
    if (!parser.isSet(name))
        return fallback;
    const QString value = parser.value(name);
    const int index = int(choice.values.indexOf(value.toLower()));
    if (index >= 0)
        return index;
    QStringList shown = choice.values;
    const QString last = shown.takeLast();
    // An error that is already set is kept. Because Read() calls every ReadChoice before checking
    // the results, the message names the first bad option.
    if (!error.isEmpty())
        return std::nullopt; // the first bad option is the one reported
    // For example, --unit k gives: invalid --unit "k": expected c or f.
    error = QStringLiteral("invalid --%1 \"%2\": expected %3 or %4")
                .arg(name, value, shown.join(QStringLiteral(", ")), last);
    return std::nullopt;
}

std::optional<quint16> ReadTenths(const QCommandLineParser &parser, const char *option,
                                  quint16 fallback, QString &error)
{
    const QString name = QLatin1String(option);
    // An option that is not given yields the fallback, which is already in the chosen unit.
    if (!parser.isSet(name))
        return fallback;
    if (const auto tenths = TenthsFromText(parser.value(name)))
        return tenths;
    error = QStringLiteral("invalid --%1 \"%2\": expected a temperature 0 to 6553.5")
                .arg(name, parser.value(name));
    return std::nullopt;
}

} // namespace

// Options with a third entry take a value, shown in --help under that name; --ack-fail is a bare
// flag.
void SimOptions::Declare(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {"model", "Thermometer model: r9 or r9pro (default r9pro).", "r9|r9pro"},
        {"unit", "Temperature unit: c or f (default c).", "c|f"},
        {"mode", "Work mode: surface, body or count (default body).", "surface|body|count"},
        {"limit", "Alarm upper limit in the chosen unit (default 37.5, or 99.5 with --unit f).",
         "degrees"},
        {"env", "Environment temperature in the chosen unit (default 24.5 C, i.e. 76.1 F).",
         "degrees"},
        {"volume", "R9 Pro buzzer volume step, 0 (0 %) to 4 (100 %) (default 2).", "0-4"},
        {"backlight", "R9 Pro backlight: 0 off, 1 on (default 0).", "0|1"},
        {"output", "R9 Pro output signal: 0 switch, 1 pulse (default 0).", "0|1"},
        {"language", "R9 Pro device language: 0 Chinese, 1 English (default 1).", "0|1"},
        {"link",
         "Also make <path> name the simulator, creating its folder and replacing an old entry: "
         "a symbolic link to the pseudo-terminal, or with --pipe a text file holding "
         "pipe:NAME; removed on exit. Kestrim opens COMn through Ports/comn in its working "
         "folder.",
         "path"},
        {"pipe",
         "Serve a local socket of this name instead of a pseudo-terminal: in $XDG_RUNTIME_DIR "
         "or <temp>/kestrim-<uid>, a folder only this user can enter, taking no other user as "
         "its host (on Windows the named pipe \\\\.\\pipe\\<name>; the default there is "
         "kestrim-sim-<process id>).",
         "name"},
        {"every",
         "Take a plausible reading every <seconds> (36.2 to 37.2 C, or the next count in count "
         "mode), once a host has asked for the settings report.",
         "seconds"},
        {"ack-fail", "Refuse every settings command: acknowledge with result 1, change nothing."},
    });
}

std::optional<SimOptions> SimOptions::Read(const QCommandLineParser &parser, QString &error)
{
    // The simulator takes no positional arguments; the first one is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments()[0]);
        return std::nullopt;
    }
    const QStringList binary = {QStringLiteral("0"), QStringLiteral("1")};
    // A model is named as the day's settings file names it, in lower case: "r9", "r9pro".
    QStringList models;
    // The list's order follows ThermometerModels(), so an index is also a MachineType value.
    for (const ThermometerModel &row : ThermometerModels())
        models.append(QString::fromUtf16(row.fileName).toLower());
    const auto model = ReadChoice(parser, {"model", models}, int(kFirstModel), error);
    const auto unit = ReadChoice(parser, {"unit", {"c", "f"}}, 0, error);
    const auto mode = ReadChoice(parser, {"mode", {"surface", "body", "count"}}, 1, error);
    const auto volume = ReadChoice(parser, {"volume", {"0", "1", "2", "3", "4"}}, 2, error);
    const auto backlight = ReadChoice(parser, {"backlight", binary}, 0, error);
    const auto output = ReadChoice(parser, {"output", binary}, 0, error);
    const auto language = ReadChoice(parser, {"language", binary}, 1, error);
    // The temperatures are read only after all choices succeed, because their defaults depend on
    // the unit.
    if (!model || !unit || !mode || !volume || !backlight || !output || !language)
        return std::nullopt;

    SimOptions options;
    ThermometerState &state = options.state;
    state.model = MachineType(*model);
    state.unit = TempUnit(*unit);
    state.mode = WorkMode(*mode);
    state.volume = quint8(*volume);
    state.backlight = quint8(*backlight);
    state.output = quint8(*output);
    state.language = quint8(*language);

    // The defaults' Celsius limit and environment are converted into the chosen unit. With --unit
    // f, a default given in Celsius tenths becomes Fahrenheit tenths, as the --limit help text's
    // 99.5 describes.
    const ThermometerState defaults;
    const auto limit = ReadTenths(
        parser, "limit", TenthsInUnit(defaults.alarmLimit, TempUnit::Celsius, state.unit), error);
    const auto environment = ReadTenths(
        parser, "env", TenthsInUnit(defaults.environment, TempUnit::Celsius, state.unit), error);
    if (!limit || !environment)
        return std::nullopt;
    state.alarmLimit = *limit;
    state.environment = *environment;

    if (parser.isSet(QStringLiteral("every"))) {
        const QString text = parser.value(QStringLiteral("every"));
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        // The negated range test also rejects NaN, which fails both comparisons.
        if (!ok || !(seconds >= 0.001 && seconds <= 86400)) {
            error = QStringLiteral("invalid --every \"%1\": expected seconds, 0.001 to 86400")
                        .arg(text);
            return std::nullopt;
        }
        // Seconds are rounded to whole milliseconds: 5 gives 5000 ms, and 0.0015 gives lround(1.5)
        // = 2 ms.
        options.readingInterval = std::chrono::milliseconds(std::lround(seconds * 1000));
    }
    options.linkPath = parser.value(QStringLiteral("link"));
    options.pipeName = parser.value(QStringLiteral("pipe"));
    // --pipe with an empty name is an error. An absent --link or --pipe leaves its string empty.
    if (parser.isSet(QStringLiteral("pipe")) && options.pipeName.isEmpty()) {
        error = QStringLiteral("invalid --pipe \"\": expected a name");
        return std::nullopt;
    }
    options.refuseSettings = parser.isSet(QStringLiteral("ack-fail"));
    return options;
}
