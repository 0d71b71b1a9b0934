#ifndef MINILAB_MESSAGES_H
#define MINILAB_MESSAGES_H

// The messages that the print threads post and send to the main window's
// message window (its id travels in the slot's job property block as
// dwWindowID). Jobs travel as their uiJobId, never as an address: the GUI
// thread resolves the id, and an id that no live job has is not handled.
//
// | message             | how    | wParam                 | lParam            |
// |---------------------|--------|------------------------|-------------------|
// | WM_TICKET_STATUS    | posted | the slot's ticket id   | 4 (a unit is out) |
// | WM_PAGE_STATUS      | posted | 1 started, 6 done      | page number       |
// | WM_PAGE_ERROR       | posted | page number            | error code        |
// | WM_JOB_ROW_ENABLE   | sent   | job id                 | 0 or 1            |
// | WM_JOB_FINISHED     | sent   | job id                 | printer index     |
// | WM_PRODUCTION_DONE  | sent   | 0                      | 0                 |
//
// Page numbers are the page's index in the main window's page list plus
// one. Per unit the producer posts WM_TICKET_STATUS, then WM_PAGE_STATUS 1,
// then WM_PAGE_STATUS 6. No sender holds a lock across a send: the
// handlers take the slot locks they need themselves.

constexpr unsigned int WM_KEYDOWN_MESSAGE = 0x0100;
constexpr unsigned int WM_PAGE_STATUS = 0x5555;
constexpr unsigned int WM_PAGE_ERROR = 0x5599;
constexpr unsigned int WM_JOB_FINISHED = 0x1146;
constexpr unsigned int WM_PRODUCTION_DONE = 0x113A;
constexpr unsigned int WM_JOB_ROW_ENABLE = 0x1139;
constexpr unsigned int WM_TICKET_STATUS = 0x2706;

constexpr unsigned int PAGE_STATUS_STARTED = 1;
constexpr unsigned int PAGE_STATUS_DONE = 6;

#endif
