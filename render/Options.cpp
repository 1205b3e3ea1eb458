/*
 * Turns the command line into RenderOptions in two stages. The loop reads the options one by one
 * and refuses what is wrong in itself, such as an unknown name or a missing value. The checks
 * after the loop judge how the options go together, so their order on the command line does not
 * matter there. They also settle the output format from the file's ending. The first problem found
 * ends the parsing, and its text is the result.
 */
#include "Options.h"

#include <QFile>
#include <charconv>
#include <string_view>

QString ParseOptions(int argc, char** argv, RenderOptions& options) {
    // These record that -o and --fps were typed, which the values stored in options do not show by
    // themselves.
    bool haveFile = false, haveFps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--verbose") {
            options.Verbose = true;
            continue;
        }
        // Help ends the parsing at once, so a missing -o or a bad option after it is not reported,
        // though a problem before it is.
        if (option == "--help" || option == "-h") {
            options.Help = true;
            return {};
        }
        const int values = option == "--sweep" ? 4 : 1;
        const bool takesValue = option == "--horizontal" || option == "--vertical" || option == "--coordinate" ||
                                option == "--axis" || option == "-o" || option == "--sweep" ||
                                option == "--batch" || option == "--fps";
        // Refusing unknown names before counting values means that a mistyped last option is
        // called unknown rather than short of a value. It also leaves -o as the only option that
        // can reach the final else below.
        if (!takesValue) return QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(argv[i]));
        // The next arguments are the values whatever they look like: "-30" is an angle, not an option.
        if (argc - 1 - i < values)
            return values == 1 ? QStringLiteral("%1 needs a value").arg(QString::fromLocal8Bit(argv[i]))
                               : QStringLiteral("--sweep needs NAME FROM TO STEP");
        // i now stands on the first value, and the loop's own ++i moves past it. When one of the
        // plain options is repeated, the last value stays.
        const char* value = argv[++i];
        if (option == "--horizontal") {
            options.Texts.Horizontal = value;
        } else if (option == "--vertical") {
            options.Texts.Vertical = value;
        } else if (option == "--coordinate") {
            options.Texts.Coordinate = value;
        } else if (option == "--axis") {
            const std::string_view axis = value;
            if (axis == "red") options.Texts.Axis = Scene::Red;
            else if (axis == "green") options.Texts.Axis = Scene::Green;
            else if (axis == "blue") options.Texts.Axis = Scene::Blue;
            else return QStringLiteral("unknown axis %1 (red, green or blue)").arg(QString::fromLocal8Bit(value));
        } else if (option == "--sweep") {
            if (options.Sweeping) return QStringLiteral("one --sweep per run");
            // A local sweep is filled first, so options.Sweeping is set only once all four texts
            // have been accepted.
            Sweep sweep;
            if (QString problem = sweep.Set(value, argv[i + 1], argv[i + 2], argv[i + 3]); !problem.isEmpty())
                return problem;
            options.Sweeping = sweep;
            // With --sweep vertical 0 90 30, i stands on "vertical"; adding 3 puts it on "30", and
            // the loop steps past that.
            i += 3;
        } else if (option == "--batch") {
            options.Batch = QFile::decodeName(value);
        } else if (option == "--fps") {
            const std::string_view text = value;
            int fps = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fps);
            // The whole text must be a number, so "12.5" is refused at its dot. AnimationFile
            // divides by this rate, so it cannot be 0, and it times frames in whole milliseconds:
            // at 1000 each lasts 1 ms, while a higher rate would give some frames no time at all.
            if (error != std::errc() || end != text.data() + text.size() || fps < 1 || fps > 1000)
                return QStringLiteral("--fps takes a whole number of frames a second, 1 to 1000");
            options.Fps = fps;
            haveFps = true;
        } else {
            options.File = QFile::decodeName(value);
            haveFile = true;
        }
    }
    const bool animation = options.Sweeping && !options.Batch && PictureFormatOf(options.File, true) == "webp";
    if (haveFps && !animation)
        return QStringLiteral("--fps is for an animation: --sweep with -o FILE.webp");
    // A batch is complete without a File or Format here, since each of its lines names its own
    // file.
    if (options.Batch) {
        if (options.Sweeping) return QStringLiteral("--batch and --sweep do not go together");
        if (haveFile) return QStringLiteral("a batch names its files on its lines: no -o");
        return {};
    }
    if (!haveFile) return QStringLiteral("no output file: -o FILE is required");
    if (!options.Sweeping) {
        // "-" has no ending to judge by, so its format is set directly.
        options.Format = options.File == QLatin1String("-") ? QByteArray("ppm") : PictureFormatOf(options.File, false);
        if (options.Format.isEmpty())
            return QStringLiteral("%1: FILE must end in .png or .ppm, or be - for standard output").arg(options.File);
        return {};
    }
    if (options.File == QLatin1String("-")) return QStringLiteral("a sweep writes files, not standard output");
    options.Format = PictureFormatOf(options.File, true);
    if (options.Format.isEmpty())
        return QStringLiteral("%1: FILE must end in .png, .ppm (one file a frame) or .webp (an animation)")
            .arg(options.File);
    if (options.Format == "webp") {
        // Even %% is refused. SweepFrame passes an animation's name through FrameFileName as well,
        // which would expand a '%'; a name without one comes out unchanged.
        if (options.File.contains(QLatin1Char('%')))
            return QStringLiteral("%1: an animation is one file, with no frame number in its name").arg(options.File);
        return {};
    }
    bool numbered = false;
    if (QString problem = CheckFramePattern(options.File, numbered); !problem.isEmpty()) return problem;
    // Without a number all frames would go to the same file, which is acceptable only when the
    // sweep has a single frame.
    if (!numbered && options.Sweeping->Frames > 1)
        return QStringLiteral("%1: %2 frames need a frame number in the name, as in frames/cube-%03d.png")
            .arg(options.File)
            .arg(options.Sweeping->Frames);
    return {};
}

// The text contains bare per cent signs, as in %05d, so it must be printed as plain text and not
// used as a printf format. Its exit statuses have to stay in step with what RunFrames returns.
const char* UsageText() {
    return "usage: ormelin-render [--horizontal TEXT] [--vertical TEXT] [--coordinate TEXT]\n"
           "                      [--axis red|green|blue] [--verbose] -o FILE\n"
           "       ormelin-render [the same options] --sweep NAME FROM TO STEP -o PATTERN|FILE.webp [--fps N]\n"
           "       ormelin-render --batch FILE|- [--verbose]\n"
           "Draws the RGB cube as Start does with these texts in the control panel (defaults 30, 20,\n"
           "128, red) and writes the 500 by 500 picture: PNG for FILE.png, binary PPM for FILE.ppm,\n"
           "PPM on standard output for -o -.\n"
           "--sweep draws one picture for each value FROM, FROM + STEP, ... up to TO of one parameter\n"
           "(NAME: horizontal, vertical or coordinate; the coordinate in whole numbers), as if typed.\n"
           "PATTERN names one file a frame with a printf-style frame number counted from 0: %d, %5d,\n"
           "%05d (%% is a per cent sign), as in frames/cube-%03d.png; FILE.webp is one lossless\n"
           "animation at N frames a second (default 12).\n"
           "--batch reads one picture a line: the horizontal, vertical and coordinate texts, the axis\n"
           "and the file (.png or .ppm), separated by tabs.\n"
           "Exit status: 0 all drawn and written; 1 a drawing ended with an error (its picture is\n"
           "written as far as drawn); 2 a bad command line or batch line, or a file not written;\n"
           "130 interrupted (the pictures already finished stay, nothing is half-written).\n";
}
