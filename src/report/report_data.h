// The report as data: its numbers as text, its CSV and JSON, its summary.
#ifndef PARABEFF_REPORT_REPORT_DATA_H_
#define PARABEFF_REPORT_REPORT_DATA_H_

#include "report/report_csv.h"
#include "report/report_json.h"
#include "report/report_numbers.h"
#include "report/report_summary.h"

#endif  // PARABEFF_REPORT_REPORT_DATA_H_
