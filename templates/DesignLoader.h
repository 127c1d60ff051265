#pragma once
// Opening designs: a template file of any kind, or any design (a template,
// a compound layout or a multi-layout) from a source, and the open dialogs.
#include "templates/Design.h"
#include "templates/DesignTemplate.h"

#include <memory>

class QWidget;

// The template in the source, of the kind its header names. Data that is
// not a template (no compound file, no template header, a header marked not
// to be opened) raises CMyException(E_FILE_INVALID) with throwIfNotTemplate
// and gives null without.
std::unique_ptr<CDesignTemplate> OpenDesignTemplateFile(const DesignSource& source, bool readWrite,
                                                        bool throwIfNotTemplate);
// A template, a compound layout or a multi-layout, in that order; none
// raises CMyException(E_FILE_INVALID) "Cannot open template file %s.".
std::unique_ptr<CDesign> LoadDesign(const DesignSource& source);

// The file dialog for any template; null on cancel.
std::unique_ptr<CDesignTemplate> OpenDesignFileDialog(QWidget* parent, bool readWrite);
// The file dialog for templates of one kind; a file of another kind raises
// CMyException(E_FILE_INVALID). Null on cancel or for a kind without a class.
std::unique_ptr<CDesignTemplate> OpenDesignFileOfKind(std::int32_t kind, QWidget* parent, bool readWrite);
