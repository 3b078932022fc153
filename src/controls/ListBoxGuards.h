#pragma once

#include "controls/PlainListBox.h"

namespace sorvane {

// Marks a change made by code: selection changes inside it are not the user's.
class CodeChange {
public:
    explicit CodeChange(TListBox& list) : m_list(list) { ++m_list.m_codeDepth; }
    ~CodeChange() { --m_list.m_codeDepth; }
    CodeChange(const CodeChange&) = delete;
    CodeChange& operator=(const CodeChange&) = delete;

private:
    TListBox& m_list;
};

// Marks the handling of one mouse or keyboard event: the selection changes it causes are
// reported once, when it ends.
class UserInput {
public:
    explicit UserInput(TListBox& list) : m_list(list) { ++m_list.m_inputDepth; }
    ~UserInput()
    {
        if (--m_list.m_inputDepth == 0)
            m_list.finishUserInput();
    }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;

private:
    TListBox& m_list;
};

} // namespace sorvane
