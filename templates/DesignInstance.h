#pragma once
// CDesignInstance: a design that can be edited: it fires its file events on
// its own event source and keeps a modified flag. The designer hosts it.
#include "base/Event.h"
#include "templates/Design.h"
#include "templates/Dirty.h"

// The file events of a template; none carries data.
class DesignFileNewEvent : public Event {};
class DesignFileOpenEvent : public Event {};
class DesignFileSaveEvent : public Event {};
class DesignFileCloseEvent : public Event {};

class CDesignInstance : public CDesign, public EventSource, public CDirty {
public:
    virtual bool CanResizePage() const { return false; }
    virtual bool CanEditObjects() const { return false; }
    virtual bool IsNewFile() const { return false; }
    virtual bool FormFlagE() const { return false; }
    virtual void SetCutMarks(const CCutMarks& /*marks*/) {}
    virtual void NotifyHook(int /*argument*/) {}
    // The name of a version's image in the file; null when the version
    // cannot exist.
    virtual QString GetVersionName(int /*purpose*/) const { return QString(); }
    virtual QString GetHorizontalVersionName(int /*purpose*/) const { return QString(); }
    virtual QString GetVerticalVersionName(int /*purpose*/) const { return QString(); }
};
