#pragma once

// Where the settings dialogs are in their editing, shared between the screen
// options editor and the programs and buttons editor. One instance lives for
// the whole process, so a dialog opened again finds what the last one left;
// each dialog resets the part it starts from when it is created.
struct EditorState
{
    // Which list the programs and buttons editor edits.
    enum class Target {
        Teclas,  // the icon-bar programs
        Botones, // the eight hardware buttons
    };
    enum class Mode {
        Browser, // the list of programs or buttons
        Reorder, // moving programs up and down
        AddApp,  // choosing an application to add to the icon bar
        Apps,    // choosing an application for a button
    };

    Target settingsTarget = Target::Teclas;
    Mode settingsMode = Mode::Browser;
    // AM/Icons when the program list was last built.
    int editorProgramCount = 0;
    // 1-based number of the button being assigned.
    int editedButton = 0;
    // 0: the screen options' main list, 1: its icon-bar sub-list.
    int screenListLevel = 0;

    // The process's one instance.
    static EditorState &process()
    {
        static EditorState state;
        return state;
    }
};
