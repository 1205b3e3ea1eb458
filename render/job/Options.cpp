/*
 * Turns the command line into RenderOptions in two stages. ReadOptions has JoinValues take out the
 * sweep and tie the values to their options, gives the rest to QCommandLineParser and converts
 * what it found. CheckOptions then judges the combination and settles Format, relying on the
 * fields that ReadOptions filled. A stage returns at its first Problem, and what was stored in the
 * options before that stays there.
 */
#include "Options.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "FileNames.h"
#include "NameBytes.h"

namespace {

// The options of one value: their names in the parser, as typed, and what the value is.
struct ValueOption {
    // Also the key by which ReadOptions asks the parser for the value, so a change here must be
    // made there too.
    const char* Name;
    const char* Typed;
    const char* Value;
};
// JoinValues and the parser's set-up both read this table, so a row added here is joined and known
// to the parser at once; storing its value still takes code in ReadOptions.
constexpr ValueOption ValueOptions[] = {
    {"horizontal", "--horizontal", "TEXT"},
    {"vertical", "--vertical", "TEXT"},
    {"coordinate", "--coordinate", "TEXT"},
    {"axis", "--axis", "red|green|blue"},
    {"o", "-o", "FILE"},
    {"batch", "--batch", "FILE|-"},
    {"fps", "--fps", "N"},
};

// Where a sweep value is due, an option such as -o or --fps means the value is missing; "-10" is a value.
bool LooksLikeOption(const QString& argument) {
    // The second character decides: -10 and -.5 are values, -o and --fps are options, and a lone -
    // is too short to be one.
    return argument.size() >= 2 && argument[0] == QLatin1Char('-') &&
           (argument[1] == QLatin1Char('-') || argument[1].isLetter());
}

// `first` is how many of the four values were read, and so the index of the text that names the
// rest.
Problem SweepMissing(int first) {
    static constexpr const char* Missing[] = {"NAME, FROM, TO and STEP are", "FROM, TO and STEP are", "TO and STEP are",
                                              "STEP is"};
    return Problem(std::string("--sweep needs NAME FROM TO STEP: ") + Missing[first] + " missing");
}

// The parser has no option of four values, so the sweep is read here; to find it, this pass skips every
// other option's value, whatever it looks like ("-30" is an angle, "--sweep" after -o a file name), and
// joins it to its option as --name=value, so that the parser reads as values exactly those skipped.
Problem JoinValues(const QStringList& arguments, QStringList& joined, RenderOptions& options) {
    // The parser takes the first entry for the program's name and skips it; value(0) gives an
    // empty string if the list is empty.
    joined = QStringList{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {  // the parser's end of options: all after it are arguments
            // mid(i) keeps the -- itself, so the parser stops there too and returns what follows
            // as positional arguments, which ReadOptions refuses.
            joined << arguments.mid(i);
            break;
        }
        if (argument == QLatin1String("--sweep")) {
            if (options.Sweeping) return Problem("one --sweep per run");
            std::array<std::string, 4> values;
            for (int k = 0; k < 4; ++k) {
                // The end of the list and an option in a value's place count alike: --sweep
                // vertical 0 -o x.png stops at k = 2, and the message says that TO and STEP are
                // missing.
                if (i + 1 >= arguments.size() || LooksLikeOption(arguments[i + 1])) return SweepMissing(k);
                values[k] = arguments[++i].toStdString();
            }
            // Filled as a local first, so a sweep that Set refuses is not left in the options.
            Sweep sweep;
            if (Problem problem = sweep.Set(values[0], values[1], values[2], values[3])) return problem;
            options.Sweeping = sweep;
            continue;
        }
        // The parser is not told of --sweep, so this form would otherwise come back as an unknown
        // option.
        if (argument.startsWith(QLatin1String("--sweep=")))
            return Problem(QStringLiteral("%1: --sweep takes NAME FROM TO STEP as four arguments").arg(argument));
        const auto* option = std::find_if(std::begin(ValueOptions), std::end(ValueOptions),
                                          [&](const ValueOption& o) { return argument == QLatin1String(o.Typed); });
        // The match is on the whole argument, so --fps=24, which already carries its value, goes
        // to the parser unchanged, as do --verbose and stray words.
        if (option == std::end(ValueOptions)) {
            joined << argument;
            continue;
        }
        // Only the end of the list counts as a missing value. In -o --fps 24 the file is named
        // --fps, and the 24 is then refused as an unexpected argument.
        if (i + 1 >= arguments.size()) return Problem(QStringLiteral("%1 needs a value").arg(argument));
        // --vertical -30 becomes --vertical=-30, and -o out.png becomes --o=out.png, since the
        // parser finds a name of one letter after two dashes as well.
        joined << QStringLiteral("--") + QLatin1String(option->Name) + QLatin1Char('=') + arguments[++i];
    }
    return {};
}

// The parser's fault, with an unknown option named as it was typed.
Problem ParserFault(const QCommandLineParser& parser, const QStringList& joined) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        QString fault = parser.errorText();  // "Unexpected value after '--verbose'."
        // The reason is printed after the program's name and a colon, so the parser's sentence
        // loses its full stop and its capital. An empty text has no first character to lower.
        if (fault.endsWith(QLatin1Char('.'))) fault.chop(1);
        if (!fault.isEmpty()) fault[0] = fault[0].toLower();
        return Problem(fault);
    }
    // The parser gives unknown names without their dashes, so the typed form is looked up in the
    // joined list. Only the first unknown option is reported.
    const QString& name = unknown.first();
    const QString asLong = QStringLiteral("--") + name;
    for (qsizetype i = 1; i < joined.size(); ++i) {
        const QString& argument = joined[i];
        if (argument == asLong || argument.startsWith(asLong + QLatin1Char('=')))
            return Problem("unknown option " + asLong);
        // A short one may come in a group, as in -vx.
        const bool shortOptions = argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"));
        // The whole group is named, -vx and not x, because that is what was typed.
        if (shortOptions && argument.contains(name)) return Problem("unknown option " + argument);
    }
    return Problem("unknown option " + name);
}

}  // namespace

Problem ReadOptions(int argc, char** argv, RenderOptions& options) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << FileNameText(argv[i]);  // a file name keeps its bytes
    QStringList joined;
    if (Problem problem = JoinValues(arguments, joined, options)) return problem;

    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"}), version(QStringList{"v", "version"}),
        verbose(QStringLiteral("verbose"));
    parser.addOptions({help, version, verbose});
    // The third argument, the name of the value, is what tells the parser that the option takes
    // one.
    for (const ValueOption& option : ValueOptions)
        parser.addOption(QCommandLineOption(QLatin1String(option.Name), {}, QLatin1String(option.Value)));
    // parse() returns a fault where process() would print it and exit, so the message and the exit
    // status stay with main.
    if (!parser.parse(joined)) return ParserFault(parser, joined);
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty())
        return Problem(QStringLiteral("unexpected argument %1").arg(stray.first()));
    options.Help = parser.isSet(help);
    options.Version = parser.isSet(version);
    // Joining, parsing and the test for stray arguments have passed by now. What is skipped is the
    // conversion below, so --help --fps abc still shows the help.
    if (options.Help || options.Version) return {};  // whatever else is there, wrong or not

    options.Verbose = parser.isSet(verbose);
    // An option that was not typed leaves the default in place; of one typed twice, value() gives
    // the last.
    const auto readText = [&](const char* name, std::string& into) {
        if (parser.isSet(QLatin1String(name))) into = parser.value(QLatin1String(name)).toStdString();
    };
    readText("horizontal", options.Texts.Horizontal);
    readText("vertical", options.Texts.Vertical);
    readText("coordinate", options.Texts.Coordinate);
    // Going through all the values checks each --axis typed: --axis pink --axis red is refused,
    // while --axis red --axis blue ends as blue.
    for (const QString& axis : parser.values(QStringLiteral("axis"))) {
        const auto is = [&](const char* name) { return axis.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("red")) options.Texts.Axis = Scene::Red;
        else if (is("green")) options.Texts.Axis = Scene::Green;
        else if (is("blue")) options.Texts.Axis = Scene::Blue;
        else return Problem(QStringLiteral("unknown axis %1 (red, green or blue)").arg(axis));
    }
    for (const QString& value : parser.values(QStringLiteral("fps"))) {
        const std::string text = value.toStdString();
        int fps = 0;
        // from_chars stops at the first character it cannot use, so the test of `end` refuses 12x
        // and 12.5. A number too large for an int comes back in `error`.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
        if (error != std::errc() || end != text.data() + text.size() || fps < 1 || fps > 1000)
            return Problem("--fps takes a whole number of frames a second, 1 to 1000");
        options.Fps = fps;
    }
    // Tells a typed 12 from the default 12, which CheckOptions needs to refuse --fps without an
    // animation.
    options.FpsGiven = parser.isSet(QStringLiteral("fps"));
    if (parser.isSet(QStringLiteral("batch"))) options.Batch = parser.value(QStringLiteral("batch"));
    // With -o= this is true and File is empty, so CheckOptions complains of the ending and not of
    // a missing -o.
    options.FileGiven = parser.isSet(QStringLiteral("o"));
    if (options.FileGiven) options.File = parser.value(QStringLiteral("o"));
    return {};
}

Problem CheckOptions(RenderOptions& options) {
    // Runs before -o is known to be there; an empty File has no format, so `animation` is then
    // false.
    const bool animation = options.Sweeping && !options.Batch && PictureFormatOf(options.File, true) == "webp";
    if (options.FpsGiven && !animation) return Problem("--fps is for an animation: --sweep with -o FILE.webp");
    // A batch returns with Format still empty, as its lines name the files.
    if (options.Batch) {
        if (options.Sweeping) return Problem("--batch and --sweep do not go together");
        if (options.FileGiven) return Problem("a batch names its files on its lines: no -o");
        return {};
    }
    if (!options.FileGiven) return Problem("no output file: -o FILE is required");
    if (!options.Sweeping) {
        // A lone - has no ending to go by, so its format is set here. Passing false makes .webp
        // fail for a single picture.
        options.Format = options.File == QLatin1String("-") ? QByteArray("ppm") : PictureFormatOf(options.File, false);
        if (options.Format.isEmpty())
            return Problem(
                QStringLiteral("%1: FILE must end in .png or .ppm, or be - for standard output").arg(options.File));
        return {};
    }
    if (options.File == QLatin1String("-")) return Problem("a sweep writes files, not standard output");
    options.Format = PictureFormatOf(options.File, true);
    if (options.Format.isEmpty())
        return Problem(QStringLiteral("%1: FILE must end in .png, .ppm (one file a frame) or .webp (an animation)")
                           .arg(options.File));
    if (options.Format == "webp") {
        // Even %% is refused here, unlike in a pattern: 100%%.webp fails, while 100%%.png goes on
        // to CheckFramePattern.
        if (options.File.contains(QLatin1Char('%')))
            return Problem(
                QStringLiteral("%1: an animation is one file, with no frame number in its name").arg(options.File));
        return {};
    }
    bool numbered = false;
    if (Problem problem = CheckFramePattern(options.File, numbered)) return problem;
    // FrameFileName gives the same name for every k when there is no number, so the frames would
    // share one file. A sweep of one frame, as when FROM equals TO, may go without.
    if (!numbered && options.Sweeping->Frames > 1)
        return Problem(QStringLiteral("%1: %2 frames need a frame number in the name, as in frames/cube-%03d.png")
                           .arg(options.File)
                           .arg(options.Sweeping->Frames));
    return {};
}

Problem ParseOptions(int argc, char** argv, RenderOptions& options) {
    if (Problem problem = ReadOptions(argc, argv, options)) return problem;
    if (options.Help || options.Version) return {};
    return CheckOptions(options);
}

// The two literals are joined at compile time, so ORMELIN_VERSION must be defined as a string
// literal.
const char* VersionText() { return "ormelin-render " ORMELIN_VERSION; }

// A line an option; the rules (a sweep's values and frame count, the names of its files, the batch's
// lines, the output files) are the manual page's alone.
const char* UsageText() {
    // main prints this with fputs, which does no formatting, so %03d stands as it is and the text
    // carries its own last line break.
    return "usage: ormelin-render [--horizontal TEXT] [--vertical TEXT] [--coordinate TEXT]\n"
           "                      [--axis red|green|blue] [--verbose] -o FILE\n"
           "       ormelin-render [the same options] --sweep NAME FROM TO STEP -o PATTERN|FILE.webp [--fps N]\n"
           "       ormelin-render --batch FILE|- [--verbose]\n"
           "       ormelin-render -h|--help | -v|--version\n"
           "Draws the RGB cube as Start does with these texts in the control panel and writes the 500 by\n"
           "500 picture. A value follows its option or an equals sign (--horizontal=45).\n"
           "  --horizontal TEXT          the horizontal viewing angle (default 30)\n"
           "  --vertical TEXT            the vertical viewing angle (default 20)\n"
           "  --coordinate TEXT          where the cut meets its axis, 0 to 255 (default 128)\n"
           "  --axis red|green|blue      the axis the cut is perpendicular to, in any case (default red)\n"
           "  -o FILE                    FILE.png, FILE.ppm (binary PPM), or - for PPM on standard output\n"
           "  --sweep NAME FROM TO STEP  one picture for each value of horizontal, vertical or coordinate\n"
           "  -o PATTERN                 a sweep's files, one a frame, as in frames/cube-%03d.png\n"
           "  -o FILE.webp               a sweep as one lossless animation\n"
           "  --fps N                    the animation's frames a second (default 12)\n"
           "  --batch FILE|-             one picture a line: the three texts, the axis and the file\n"
           "  --verbose                  also the world window, the screen mapping and the projection matrix\n"
           "  -h, --help                 this text, and nothing else done\n"
           "  -v, --version              the version, and nothing else done\n"
           "Exit status: 0 all drawn and written (or this text or the version printed); 1 a drawing\n"
           "ended with an error; 2 a bad command line or batch line, or a file not written; 130\n"
           "interrupted.\n"
           "The sweep's rules, its file names, the batch's lines and the output files: man ormelin-render\n";
}
