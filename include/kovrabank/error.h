#pragma once
// Errors that cross the library's boundary.
//
// kovra::Error carries the Portuguese text a user may see plus a technical detail
// (driver message, statement). kovra::Abort is the silent abort: a path cancelled by
// the user or by a check has already shown its message, and the export wrapper
// swallows it so the host shows nothing more.

#include <QString>
#include <stdexcept>

namespace kovra {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& detail = {});
    const QString& Message() const noexcept { return message_; }
    const QString& Detail() const noexcept { return detail_; }

private:
    QString message_;
    QString detail_;
};

// A text that should be a number and is not (Delphi's EConvertError).
class ConversionError : public Error {
public:
    using Error::Error;
};

// A statement the database refused; Detail() holds the driver text and the SQL.
class DatabaseError : public Error {
public:
    using Error::Error;
};

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "kovra::Abort"; }
};

}  // namespace kovra
