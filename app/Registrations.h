#pragma once
// What the workstation plugs into the layers below it at start-up: the job
// database's dialogs, the Options sheet, the refresh warning window, the
// template catalogue and the controls that dialogs place by name. Start-up
// and the app's tests call it, so both run the program's real parts.
void RegisterWorkstationParts();
