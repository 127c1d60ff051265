#pragma once
// CDesignFrame: the template designer screen. It holds the designer view as
// its client, the Main, Components, Tools and Layout toolbars, and the file
// and version commands, all in the view's command table (the screen's one
// table, which the main window binds menu 512 to). The frame and the view
// share the edited design through one proxy. Before an edited template
// with changes goes (New, Open, Close and compact, exit), the operator is
// asked to save it: Yes, No or Cancel.
#include "controls/frames/ChildFrame.h"
#include "designer/DesignProxy.h"

#include <memory>

class CDesignImageView;
class CDesignToolsDlg;
class CDesignTemplate;
class CTheDocument;

class CDesignFrame : public CChildFrame, public CDesignUser {
    Q_OBJECT
public:
    explicit CDesignFrame(CTheDocument* document = nullptr, QWidget* parent = nullptr);
    ~CDesignFrame() override;

    int GetScreenMenuId() const override { return 512; }
    CommandTable* GetScreenCommands() override;
    CDesignImageView* View() const { return m_view; }
    CDesignToolsDlg* ToolsBar() const { return m_tools; }

    // Takes a newly made or opened design (null: none) and hands one new
    // proxy to the frame, the tools bar, then the view (so that the bar hears
    // what the view tells while it loads).
    void SetDesign(std::unique_ptr<CDesignInstance> design);
    CDesignTemplate* EditedTemplate() const;
    // True when the edited template may go: nothing to save, No, or a
    // successful save after Yes.
    bool QuerySave();

    // ExitingEvent: vetoed when the operator cancels the save prompt.
    long OnEvent(EventSource* source, Event* event) override;

protected:
    void OnScreenShown() override;

private:
    void AddFileCommands();
    void AddVersionCommands();
    void AddToolBars();
    void Retitle();
    void NewTemplate();
    void OpenTemplate();
    void CloseAndCompact();

    CTheDocument* m_document;
    CDesignImageView* m_view;
    CDesignToolsDlg* m_tools;
};
