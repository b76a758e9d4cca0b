#pragma once
// The programs' texts in the session's language.

// Marks a text for the message catalog where it is defined (a table, a constant); it is
// translated where it is shown.
#define N_(text) text
