#ifndef TESSEL_PRODUCTION_MESSAGES_H
#define TESSEL_PRODUCTION_MESSAGES_H

// The messages that the print threads post and send to the main window's
// message window (C837MiniLab::winEvent). Jobs travel as their job id
// (MINILAB_JOB_INFO::uiJobId), never as an address.
//
// | message            | how    | wParam     | lParam         |
// |--------------------|--------|------------|----------------|
// | WM_TICKET_STATUS   | posted | ticket id  | 4              | a unit is handed over (acknowledge it)
// | WM_PAGE_STATUS     | posted | 1 or 6     | page number    | page progress (1), page done (6)
// | WM_JOB_ROW_ENABLE  | sent   | job id     | 0 or 1         | the printer's paused state changed
// | WM_JOB_FINISHED    | sent   | job id     | printer index  | the job's production ended
// | WM_PRODUCTION_DONE | sent   | 0          | 0              | after WM_JOB_FINISHED of a job with a ticket
//
// Sends are made with no lock held and give up when the main window closes.

constexpr unsigned int WM_TICKET_STATUS = 0x2706;
constexpr unsigned int WM_PAGE_STATUS = 0x5555;
constexpr unsigned int WM_JOB_ROW_ENABLE = 0x1139;
constexpr unsigned int WM_JOB_FINISHED = 0x1146;
constexpr unsigned int WM_PRODUCTION_DONE = 0x113a;

#endif
