#include "base/ErrorReport.h"

void ErrorReporter::Report(const ErrorReport& report) { DefaultHandler(report); }
ErrorReporter::Handler ErrorReporter::SetHandler(Handler) { return {}; }
void ErrorReporter::DefaultHandler(const ErrorReport&) {}
QString ErrorReporter::ApplicationTitle() { return QStringLiteral("Quenvar"); }

ScopedReportCapture::ScopedReportCapture() {}
ScopedReportCapture::~ScopedReportCapture() {}
QList<ErrorReport> ScopedReportCapture::Reports() const { return m_reports; }
int ScopedReportCapture::Count() const { return m_reports.size(); }
void ScopedReportCapture::Clear() { m_reports.clear(); }
bool ScopedReportCapture::WaitFor(int, int) { return false; }

void ShowMessage(const QString&, ReportIcon) {}
void ShowException(const std::exception&) {}
void ShowComError(const ComError&) {}
void ShowUnexpectedError() {}
QString GetUnexpectedErrorText() { return QStringLiteral("An unexpected error occurred"); }
std::pair<QString, QString> GetComErrorText(const ComError&) { return {}; }
void ShowCurrentException() {}
