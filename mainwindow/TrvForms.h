#pragma once

class TNbFolders;
class TfrmMain;

// The forms of a TRV run beside its frame, made once in their order after the frame's
// FormCreate and reached through their globals: the dialogs, the colour and settings windows and
// the communication log, wired to the frame. They are the frame's children and go with it; the
// globals are cleared when this object goes, which must be before the frame.
class TrvForms
{
public:
    TrvForms(TfrmMain &frame, const TNbFolders &folders);
    ~TrvForms();
    TrvForms(const TrvForms &) = delete;
    TrvForms &operator=(const TrvForms &) = delete;
};
