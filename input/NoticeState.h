#pragma once

// Pending notices and what is in front of the desktop.
struct NoticeState
{
    int missedCall = 0;
    int newMessage = 0;
    int displayOff = 0;
    // A dial or alert-profile popup is open.
    int popupOpen = 0;
};
