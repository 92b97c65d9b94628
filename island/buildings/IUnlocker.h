// What an unlock zone sells: a mine or a building that is paid for bit by bit.
#pragma once

class IUnlocker {
public:
    virtual ~IUnlocker() = default;
    virtual int GetCurrentMoneyAmount() = 0;
    virtual int GetPrice() = 0;
    virtual void SpendMoney(int amount) = 0;
    virtual void OnBuy() = 0;
};
