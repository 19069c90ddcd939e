#pragma once

// What the user chose in the print dialog. The printer is left at one copy: the caller prints
// the copies itself, in the order that collation asks for.
struct PrintOptions
{
    bool allPages = true;
    // The range asked for when not all pages.
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
    bool collate = false;

    bool operator==(const PrintOptions &) const = default;
};
