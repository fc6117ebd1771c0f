#pragma once
// A labelled line of a report that says what its results rest on (a file,
// a parameter, a range); a wrapped line is a remark that may run over several
// lines of the page. ReportWindow::addBasis prints them.
#include <QString>

#include <vector>

struct ReportBasisLine {
    QString label, text;
    bool wrapped = false;
};

using ReportBasis = std::vector<ReportBasisLine>;
