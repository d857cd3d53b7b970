#pragma once
#include <QString>
#include <stdexcept>

// Every error that ends a handler carries a text that the general error report shows as it is.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
    // What the general error report shows; an error of the store puts it in plain Persian.
    virtual QString userText() const { return m_text; }

private:
    QString m_text;
};

// A text that cannot be read as the number or colour it should hold.
class ConversionError : public AppError
{
public:
    using AppError::AppError;
};
