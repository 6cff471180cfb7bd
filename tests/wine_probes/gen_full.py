# The full-name and device rows: GetFullPathNameA of each path, and for device
# candidates whether CreateFileA opens or creates a device or a file.
paths = [r"C:\V\Sunsets.\pics.aur", r"C:\V\Sunsets..\pics.aur", r"C:\V\Sunsets...\pics.aur", r"C:\V\Sunsets .\pics.aur",
 r"C:\V\Sunsets. .\pics.aur", r"C:\V\Sunsets \pics.aur", r"C:\V\Sunsets  \pics.aur", r"C:\V\ Sunsets\pics.aur",
 r"C:\V\a. .\x", r"C:\V\...\x", r"C:\V\..\x", r"C:\V\.\x", r"C:\V\. \x", r"C:\V\.. \x", r"C:\V\ .\x", r"C:\V\ ..\x", r"C:\V\ \x",
 r"C:\V\a.b.\x", r"C:\V\a. b\x", r"C:\V\.a.\x", r"C:\V\.a\x", r"C:\V\a.\x.", r"C:\V\a.\x..", r"C:\V\a\x. .", r"C:\V\a\x .",
 r"C:\V\a\...", r"C:\V\a\.", r"C:\V\a\..", r"C:\V\a\. .", r"C:\V\a\ ", r"C:\V\a\x.\\", r"C:\V\a.\\y", r"C:\V\a./y", r"C:\V\a.",
 r"C:\V\a\b.\\", r"C:\V\a\b. \\", r"C:\V.", r"C:\V.\\", r"C:\.\V", r"C:\..\V", r"C:\...\V", r"C:\a\....\b", r"C:\a\....",
 r"C:\V\a\x\t", r"C:\V\a\x\t.", r"C:\V\a\x\t. \\", r"C:\V\a..\...\b", r"C:\V\a.\\\\b", r"C:\V\a.\.\b", r"C:\V\a.\..\b",
 r"C:\V\a\b.\..", r"C:\V\a. \.", r"C:\V\x%E9.\y", r"C:\V\%82%A0.\y", r"C:\V\%95\y"]
for p in paths: print("full\t"+p)
devs = ["CON","con","Con","PRN","AUX","NUL","COM1","COM9","COM0","COM10","LPT1","LPT9","LPT0","LPT10","CLOCK$","CONIN$","CONOUT$",
 "aux.jpg","con.txt","nul.jpg","com1.jpg","prn.aur","lpt1.x.jpg","con .txt","con.","con ","con. .","con:","nul.","NUL.TXT.JPG","xcon","conx","con.x.y",
 " con", "com1 ", "COM%B9", "COM%B2", "LPT%B3", "conin$", "conin$.txt", "conout$.x", "a\\con", "con\\a", "con.\\a", "con\\",
 "com1.", "com1..jpg", "com1 .jpg", "com1 . .jpg", "nul:x", "con::$DATA", "lpt1.", "co n", "c.on", "CON.", "CONX.txt"]
for d in devs:
    print("full\tC:\\D\\"+d)
    print("open\tC:\\D\\"+d)
    print("create\tC:\\D\\"+d)
