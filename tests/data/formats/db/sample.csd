#csd test entry 12345                         2  0      0 1      62
ignored second line 1 2 3
no capitals here
END OF TEXT
Si1    12500  25000  37500 O1     50000      0      0
