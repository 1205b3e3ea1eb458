#include "Report.h"

#include <QtGlobal>
#include <cstdio>

namespace {

QtMessageHandler ToolkitHandler = nullptr;

// Newer versions of the toolkit warn of a locale that is not UTF-8, for one.
void ToolkitErrorsOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && ToolkitHandler) ToolkitHandler(type, context, message);
}

}  // namespace

void PrintLine(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

std::string ReportLine(const Problem& problem) { return "ormelin-render: " + problem.Text(); }

void Report(const Problem& problem) { PrintLine(ReportLine(problem)); }

void DropToolkitNotes() { ToolkitHandler = qInstallMessageHandler(ToolkitErrorsOnly); }
