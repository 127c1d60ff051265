#pragma once
// The records of a print-job file as the print station reads them: the
// "@Header" stream (the job's description, the colour profiles, then a
// record per page until the stream ends) and the "@Cutter" stream (the
// cutter's description, then a record per order until the stream ends).
// The program only writes these; the fuzz target reads them with the same
// Archive readers to find what a damaged file does to them. A short or
// damaged record throws Archive::Exception.
#include <QByteArray>

void readPrintJobHeader(const QByteArray& bytes);
void readPrintJobCutter(const QByteArray& bytes);
