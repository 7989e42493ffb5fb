#pragma once
// Option bits for one calculation. A pass that must run without the optional passes (the
// repeats of a tone mapper) replaces the bits for the calling thread's calculation only,
// for as long as the scope lives: MP_UI_GetOptionBits() on that thread answers with them,
// and the setting that every other calculation reads stays as the user left it.
class MP_OptionBitsScope
{
public:
    explicit MP_OptionBitsScope(int bits);
    ~MP_OptionBitsScope();
    MP_OptionBitsScope(const MP_OptionBitsScope &) = delete;
    MP_OptionBitsScope &operator=(const MP_OptionBitsScope &) = delete;

private:
    int m_previous;
};
