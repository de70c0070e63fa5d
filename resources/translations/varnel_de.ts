<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutBox</name>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Suggestions, Bugs, tired of living? Mail me or visit Keltmoor for Tools, Themes and more!</source>
        <translation>Ideen, Fehler, lebensmüde? Mailen Sie mir oder besuchen Sie Keltmoor: Tools, Themes und mehr!</translation>
    </message>
    <message>
        <source>Left mouse click on text to drag window!</source>
        <translation>Fenster verschieben: Text mit linker Maustaste ziehen!</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Build</translation>
    </message>
    <message>
        <source>Release</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>Close About Box</source>
        <translation>Info schließen</translation>
    </message>
    <message>
        <source>Keltmoor (Themes)</source>
        <translation>Keltmoor (Themes)</translation>
    </message>
    <message>
        <source>Mail me!</source>
        <translation>E-Mail!</translation>
    </message>
    <message>
        <source>Show hard disk preferences</source>
        <translation>Festplatteneinstellungen anzeigen</translation>
    </message>
    <message>
        <source>Drag to scroll</source>
        <translation>Ziehen zum Blättern</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>Tot: %1 KB     Avl: %2 KB</source>
        <translation>Ges.: %1 KB     Frei: %2 KB</translation>
    </message>
</context>
<context>
    <name>ComposerDialog</name>
    <message>
        <source>Tiled or not Tiled ...</source>
        <translation>Gekachelt oder nicht ...</translation>
    </message>
    <message>
        <source>Choose Picture</source>
        <translation>Bild wählen</translation>
    </message>
    <message>
        <source>Choose Picture|Choose Pictuee</source>
        <translation>Bild wählen|Bild wählen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Picture|Choose whether you want to crate a bmp using the current picture of the toolbar, load a picture from a file, or use  no picture.  The last option allows to create a plain (one color, gradient or tiled) background.</source>
        <translation>Bild|Wählen Sie, ob Sie ein BMP aus dem aktuellen Bild der Symbolleiste erstellen, ein Bild aus einer Datei laden oder kein Bild verwenden möchten. Ohne Bild erstellen Sie einen schlichten Hintergrund (einfarbig, mit Farbverlauf oder gekachelt).</translation>
    </message>
    <message>
        <source>Picture from Explorer</source>
        <translation>Bild aus dem Explorer</translation>
    </message>
    <message>
        <source>Load new picture</source>
        <translation>Neues Bild laden</translation>
    </message>
    <message>
        <source>No picture</source>
        <translation>Kein Bild</translation>
    </message>
    <message>
        <source>Load New Picture</source>
        <translation>Neues Bild laden</translation>
    </message>
    <message>
        <source>Load New Picture|Load another picture, rather then modifying the current toolbar picture.</source>
        <translation>Neues Bild laden|Ein anderes Bild laden, statt das aktuelle Bild der Symbolleiste zu ändern.</translation>
    </message>
    <message>
        <source>Image Dimensions</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>Base Image Offset</source>
        <translation>Versatz des Bildes</translation>
    </message>
    <message>
        <source>Base Image Offset|Move Picture to the right and left. Enter value in Edit Box and  Press create to fix it at this position. The value also can be negativ. </source>
        <translation>Versatz des Bildes|Verschiebt das Bild nach rechts und links. Geben Sie den Wert in das Eingabefeld ein und klicken Sie auf „Erstellen“, um es an dieser Stelle festzulegen. Der Wert darf auch negativ sein. </translation>
    </message>
    <message>
        <source>Position visible after
creating Background.</source>
        <translation>Position sichtbar
nach „Erstellen“.</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio|You maintain the aspect ratio of the base image depending on the reference value. </source>
        <translation>Seitenverhältnis beibehalten|Behält das Seitenverhältnis des Bildes abhängig vom Bezugswert bei. </translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keins</translation>
    </message>
    <message>
        <source>Stretch Image</source>
        <translation>Bild strecken</translation>
    </message>
    <message>
        <source>Stretch Image|Change size of the base Image. Value in Pixel! Only enabled when checkbox is checked. Visible after clicking &quot;create&quot;.</source>
        <translation>Bild strecken|Ändert die Größe des Bildes, Werte in Pixel. Nur aktiv, wenn das Kontrollkästchen gesetzt ist. Sichtbar nach einem Klick auf „Erstellen“.</translation>
    </message>
    <message>
        <source>Stretch Image to</source>
        <translation>Bild strecken auf</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Colors|Choose a Color  Background.</source>
        <translation>Farben|Wählen Sie die Farben des Hintergrunds.</translation>
    </message>
    <message>
        <source>Color 1</source>
        <translation>Farbe 1</translation>
    </message>
    <message>
        <source>Color 1|Background color 1</source>
        <translation>Farbe 1|Hintergrundfarbe 1</translation>
    </message>
    <message>
        <source>Color 2</source>
        <translation>Farbe 2</translation>
    </message>
    <message>
        <source>Color 2|Background Color 2. Only for 2 way gradient</source>
        <translation>Farbe 2|Hintergrundfarbe 2, nur für den zweiseitigen Verlauf</translation>
    </message>
    <message>
        <source>Tiled Background</source>
        <translation>Kachelbild</translation>
    </message>
    <message>
        <source>Tiled Background|You can also put another tile image as Background behind the chosen display image.</source>
        <translation>Kachelbild|Sie können auch ein anderes Kachelbild als Hintergrund hinter das gewählte Bild legen.</translation>
    </message>
    <message>
        <source>Tile Image|Preview of the Tile Image. The size of the preview is not similar to the final background size.</source>
        <translation>Kachelbild|Vorschau des Kachelbildes. Die Vorschau hat nicht die Größe des fertigen Hintergrunds.</translation>
    </message>
    <message>
        <source>UseGradient</source>
        <translation>Hintergrundart</translation>
    </message>
    <message>
        <source>UseGradient| Choose whether you want to display a plain background,a one- or two way gradient or a tiled background image. With merge background you may create a gradient connectin between the (tiled) pictures. The merge function is very slow, so please be patient!</source>
        <translation>Hintergrundart|Wählen Sie einen schlichten Hintergrund, einen ein- oder zweiseitigen Farbverlauf oder ein gekacheltes Hintergrundbild. Mit „Ränder verbinden“ erzeugen Sie einen Farbverlauf zwischen den (gekachelten) Bildern. Das Verbinden ist sehr langsam, bitte haben Sie etwas Geduld!</translation>
    </message>
    <message>
        <source>No gradient</source>
        <translation>Kein Verlauf</translation>
    </message>
    <message>
        <source>One way gradient</source>
        <translation>Einseitiger Verlauf</translation>
    </message>
    <message>
        <source>Two way gradient</source>
        <translation>Zweiseitiger Verlauf</translation>
    </message>
    <message>
        <source>Merge Borders (Grad)</source>
        <translation>Ränder mit Verlauf</translation>
    </message>
    <message>
        <source>Merge Borders</source>
        <translation>Ränder verbinden</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Spiegeln</translation>
    </message>
    <message>
        <source>SoftMirror</source>
        <translation>Weich spiegeln</translation>
    </message>
    <message>
        <source>Background Size</source>
        <translation>Hintergrundgröße</translation>
    </message>
    <message>
        <source>Background Size|Setting for the background size. Usually you want to put your picture on an background wich is bigger the the picture itself. By pressing create, you start painting something on the background and then the picture will be added. If you like the design you might save the picture as new file name.</source>
        <translation>Hintergrundgröße|Die Größe des Hintergrunds. Meist legen Sie Ihr Bild auf einen Hintergrund, der größer ist als das Bild selbst. Mit „Erstellen“ wird zuerst der Hintergrund gemalt und dann das Bild darauf gesetzt. Gefällt Ihnen das Ergebnis, können Sie es unter einem neuen Dateinamen speichern.</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Grad. H- Offset</source>
        <translation>Verlaufsversatz</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Create|After you finished the picture - size and position and background you may merge this as a bmp image (Backgnd.bmp). Merging the picture boundary make a gradient line with the colors of the picture corner on the background. It looks nice for some pictures. This is a very slow process and may take a few minutes.</source>
        <translation>Erstellen|Wenn Bildgröße, Position und Hintergrund stimmen, fügen Sie alles zu einem BMP-Bild zusammen (Backgnd.bmp). Beim Verbinden der Bildränder entsteht ein Farbverlauf aus den Farben der Bildecken auf dem Hintergrund. Das sieht bei manchen Bildern gut aus. Es ist sehr langsam und kann einige Minuten dauern.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>Save|Save Backgnd.bmp as seperate File. Choose a filename with the Save Dialog.</source>
        <translation>Speichern|Backgnd.bmp als eigene Datei speichern. Wählen Sie den Dateinamen im Speichern-Dialog.</translation>
    </message>
    <message>
        <source>&gt; Varnel</source>
        <translation>&gt; Varnel</translation>
    </message>
    <message>
        <source>&gt; Varnel| Set Picture in Varnel Toolbar. From there you may st this picture into  Explorer.</source>
        <translation>&gt; Varnel|Bild in die Symbolleiste von Varnel übernehmen. Von dort können Sie es an den Explorer senden.</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Preview|Preview of the picture wich will be displayed in Varnel by pressing &quot;&gt;Varnel&quot; button.</source>
        <translation>Vorschau|Vorschau des Bildes, das Varnel mit der Schaltfläche „&gt; Varnel“ anzeigt.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Delete the picture from IE!|Delete the picture from IE. It don&apos;t delete Picture from HD.</source>
        <translation>Bild aus dem IE löschen!|Löscht das Bild aus dem IE. Die Bilddatei auf der Festplatte bleibt erhalten.</translation>
    </message>
    <message>
        <source>My Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Browse Image</source>
        <translation>Bild suchen</translation>
    </message>
    <message>
        <source>Look for a suitable Bitmap.</source>
        <translation>Ein passendes Bild suchen.</translation>
    </message>
    <message>
        <source>Image &gt; IE</source>
        <translation>Bild &gt; IE</translation>
    </message>
    <message>
        <source>If the picture looks fine in Varnel, send it to IE!</source>
        <translation>Wenn das Bild in Varnel gut aussieht, senden Sie es an den IE!</translation>
    </message>
    <message>
        <source>About Varnel</source>
        <translation>Über Varnel</translation>
    </message>
    <message>
        <source>Delete Image</source>
        <translation>Bild löschen</translation>
    </message>
    <message>
        <source>Delete the picture from IE!</source>
        <translation>Bild aus dem IE löschen!</translation>
    </message>
    <message>
        <source>Create Image</source>
        <translation>Bild erstellen</translation>
    </message>
    <message>
        <source>Create Image| Create a new bitmap, use choosen Image on  individual background!</source>
        <translation>Bild erstellen|Ein neues Bild erstellen: das gewählte Bild auf einem eigenen Hintergrund.</translation>
    </message>
    <message>
        <source>Help me</source>
        <translation>Hilfethemen</translation>
    </message>
    <message>
        <source>Delete Img</source>
        <translation>Bild löschen</translation>
    </message>
</context>
<context>
    <name>varnel::AboutBox</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>An Error occurred with Mail!</source>
        <translation>Beim Senden der E-Mail ist ein Fehler aufgetreten!</translation>
    </message>
    <message>
        <source>You are probably Running </source>
        <translation>Sie verwenden wahrscheinlich </translation>
    </message>
    <message>
        <source>Version Info: </source>
        <translation>Versionsinfo: </translation>
    </message>
    <message>
        <source>Free Memory: </source>
        <translation>Freier Arbeitsspeicher: </translation>
    </message>
    <message>
        <source>Free Hard disk Space: </source>
        <translation>Freier Festplattenspeicher: </translation>
    </message>
</context>
<context>
    <name>varnel::AboutBoxSetup</name>
    <message>
        <source><byte value="xd"/>
Varnel, the toolbar picture editor from Keltmoor.<byte value="xd"/>
<byte value="xd"/>
Visit Keltmoor for Tools, Themes and More.</source>
        <translation><byte value="xd"/>
Varnel, der Bildeditor für Symbolleisten von Keltmoor.<byte value="xd"/>
<byte value="xd"/>
Besuchen Sie Keltmoor für Werkzeuge, Themes und mehr.</translation>
    </message>
</context>
<context>
    <name>varnel::Application</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>varnel::BrowserPreviewDialog</name>
    <message>
        <source>Preview in browsers</source>
        <translation>Vorschau in den Browsern</translation>
    </message>
</context>
<context>
    <name>varnel::BrowsersMenu</name>
    <message>
        <source>Browsers</source>
        <translation>Browser</translation>
    </message>
    <message>
        <source>Send to all browsers</source>
        <translation>An alle Browser senden</translation>
    </message>
    <message>
        <source>Put the picture on every browser&apos;s toolbar.</source>
        <translation>Legt das Bild auf die Symbolleiste jedes Browsers.</translation>
    </message>
    <message>
        <source>Remove from all browsers</source>
        <translation>Aus allen Browsern entfernen</translation>
    </message>
    <message>
        <source>Take the picture off every browser&apos;s toolbar.</source>
        <translation>Nimmt das Bild von der Symbolleiste jedes Browsers.</translation>
    </message>
    <message>
        <source>Export theme</source>
        <translation>Design exportieren</translation>
    </message>
    <message>
        <source>Files to load into a browser by hand.</source>
        <translation>Dateien zum Laden von Hand in einen Browser.</translation>
    </message>
    <message>
        <source>For Chromium...</source>
        <translation>Für Chromium …</translation>
    </message>
    <message>
        <source>A theme folder for &quot;Load unpacked&quot;.</source>
        <translation>Ein Design-Ordner für „Entpackte Erweiterung laden“.</translation>
    </message>
    <message>
        <source>For Firefox...</source>
        <translation>Für Firefox …</translation>
    </message>
    <message>
        <source>Stylesheet, picture and user.js.</source>
        <translation>Stylesheet, Bild und user.js.</translation>
    </message>
    <message>
        <source>current picture</source>
        <translation>aktuelles Bild</translation>
    </message>
    <message>
        <source>older picture</source>
        <translation>älteres Bild</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>Picture will be visible in %1
after closing and restarting the browser!</source>
        <translation>Das Bild ist in %1
nach dem Schließen und Neustarten des Browsers sichtbar!</translation>
    </message>
    <message>
        <source>Picture will be gone from %1
after closing and restarting the browser!</source>
        <translation>Das Bild verschwindet aus %1
nach dem Schließen und Neustarten des Browsers!</translation>
    </message>
    <message>
        <source>It holds %1.</source>
        <translation>Enthält: %1.</translation>
    </message>
    <message>
        <source>Send picture</source>
        <translation>Bild senden</translation>
    </message>
    <message>
        <source>Put the current picture on its toolbar.</source>
        <translation>Legt das aktuelle Bild auf seine Symbolleiste.</translation>
    </message>
    <message>
        <source>Remove picture</source>
        <translation>Bild entfernen</translation>
    </message>
    <message>
        <source>Take the picture off its toolbar.</source>
        <translation>Nimmt das Bild von seiner Symbolleiste.</translation>
    </message>
    <message>
        <source>The files are in %1.
To use them, put userChrome.css and varnel-toolbar.png into the &quot;chrome&quot; folder of the Firefox profile (make it where missing) and user.js into the profile folder itself, then close and start Firefox again.</source>
        <translation>Die Dateien liegen in %1.
Legen Sie userChrome.css und varnel-toolbar.png in den Ordner „chrome“ des Firefox-Profils (legen Sie ihn an, wo er fehlt) und user.js in den Profilordner selbst; schließen Sie dann Firefox und starten Sie es neu.</translation>
    </message>
    <message>
        <source>The theme is in %1.
To use it, open the browser&apos;s extensions page (chrome://extensions), switch on &quot;Developer mode&quot;, choose &quot;Load unpacked&quot; and pick that folder.</source>
        <translation>Das Design liegt in %1.
Öffnen Sie dazu die Erweiterungsseite des Browsers (chrome://extensions), schalten Sie den „Entwicklermodus“ ein, wählen Sie „Entpackte Erweiterung laden“ und dann diesen Ordner.</translation>
    </message>
    <message>
        <source>Icons and text</source>
        <translation>Symbole und Text</translation>
    </message>
    <message>
        <source>Colour of the browsers&apos; buttons and labels.</source>
        <translation>Farbe der Schaltflächen und Beschriftungen der Browser.</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Light or dark, whichever stands out more.</source>
        <translation>Hell oder dunkel, je nachdem, was sich besser abhebt.</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Light buttons and labels, for dark pictures.</source>
        <translation>Helle Schaltflächen und Beschriftungen, für dunkle Bilder.</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Dark buttons and labels, for light pictures.</source>
        <translation>Dunkle Schaltflächen und Beschriftungen, für helle Bilder.</translation>
    </message>
    <message>
        <source>Preview in browsers...</source>
        <translation>Vorschau in den Browsern …</translation>
    </message>
    <message>
        <source>How the browsers will show the picture.</source>
        <translation>So zeigen die Browser das Bild.</translation>
    </message>
    <message>
        <source>No browser found</source>
        <translation>Kein Browser gefunden</translation>
    </message>
    <message>
        <source>Choose a picture with &quot;Browse Image&quot; first.</source>
        <translation>Wählen Sie zuerst mit „Bild suchen“ ein Bild.</translation>
    </message>
    <message>
        <source>Varnel&apos;s picture</source>
        <translation>Bild von Varnel</translation>
    </message>
</context>
<context>
    <name>varnel::IFileDialog</name>
    <message>
        <source>Windows Bitmap |*.bmp;</source>
        <translation>Windows-Bitmap |*.bmp;</translation>
    </message>
</context>
<context>
    <name>varnel::MainWindow</name>
    <message>
        <source>Export theme</source>
        <translation>Design exportieren</translation>
    </message>
    <message>
        <source>IE Pic &lt;= </source>
        <translation>IE-Bild &lt;= </translation>
    </message>
    <message>
        <source>Varnel: Current IE Image = </source>
        <translation>Varnel: Aktuelles IE-Bild = </translation>
    </message>
    <message>
        <source>Windows Bitmaps and Jpegs |*.bmp;*.jpg;*.jpeg</source>
        <translation>Windows-Bitmaps und JPEGs |*.bmp;*.jpg;*.jpeg</translation>
    </message>
    <message>
        <source>Picture will be visible in Explorer and Outlook Express
<byte value="xd"/>after closing and restarting Explorer!</source>
        <translation>Das Bild ist im Explorer und in Outlook Express
<byte value="xd"/>nach dem Schließen und Neustarten des Explorers sichtbar!</translation>
    </message>
</context>
<context>
    <name>varnel::QtHelpViewer</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Cannot open the help file %1.</source>
        <translation>Die Hilfedatei %1 kann nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Varnel Help</source>
        <translation>Varnel-Hilfe</translation>
    </message>
</context>
<context>
    <name>varnel::msg</name>
    <message>
        <source>Open BMP first</source>
        <translation>Öffnen Sie zuerst ein BMP</translation>
    </message>
    <message>
        <source>The background must be bigger then the image to perform this operation</source>
        <translation>Für diesen Vorgang muss der Hintergrund größer als das Bild sein</translation>
    </message>
    <message>
        <source>The background size %1 x %2 is not possible: width and height must be at least 1</source>
        <translation>Die Hintergrundgröße %1 x %2 ist nicht möglich: Breite und Höhe müssen mindestens 1 sein</translation>
    </message>
    <message>
        <source>&quot;Merge Borders (Grad)&quot; needs a picture: load a picture first</source>
        <translation>„Ränder mit Verlauf“ braucht ein Bild: Laden Sie zuerst ein Bild</translation>
    </message>
    <message>
        <source>&quot;Mirror&quot; needs a picture: load a picture first</source>
        <translation>„Spiegeln“ braucht ein Bild: Laden Sie zuerst ein Bild</translation>
    </message>
    <message>
        <source>The background must be at least as wide as the image to perform this operation</source>
        <translation>Für diesen Vorgang muss der Hintergrund mindestens so breit wie das Bild sein</translation>
    </message>
    <message>
        <source>The picture cannot be stretched to %1 x %2 pixels: width and height must be at least 1</source>
        <translation>Das Bild kann nicht auf %1 x %2 Pixel gestreckt werden: Breite und Höhe müssen mindestens 1 sein</translation>
    </message>
    <message>
        <source>Not enough memory for a bitmap of %1 x %2 pixels</source>
        <translation>Nicht genügend Speicher für ein Bild von %1 x %2 Pixeln</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Die Datei %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Die Datei %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Bitmap image is not valid</source>
        <translation>Das Bitmap-Bild ist ungültig</translation>
    </message>
    <message>
        <source>Division by zero</source>
        <translation>Division durch null</translation>
    </message>
    <message>
        <source>Floating point division by zero</source>
        <translation>Gleitkommadivision durch null</translation>
    </message>
    <message>
        <source>Source bitmap too small</source>
        <translation>Quellbild zu klein</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige Ganzzahl</translation>
    </message>
    <message>
        <source>Invalid data type for &apos;%1&apos;</source>
        <translation>Ungültiger Datentyp für „%1“</translation>
    </message>
    <message>
        <source>Failed to set data for &apos;%1&apos;</source>
        <translation>Die Daten für „%1“ konnten nicht gesetzt werden</translation>
    </message>
    <message>
        <source>Cannot open the registry key &apos;%1&apos;: %2</source>
        <translation>Der Registrierungsschlüssel „%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot open the registry key &apos;%1&apos; in %2: %3</source>
        <translation>Der Registrierungsschlüssel „%1“ in %2 kann nicht geöffnet werden: %3</translation>
    </message>
    <message>
        <source>Invalid bitmap size %1 x %2</source>
        <translation>Ungültige Bildgröße %1 x %2</translation>
    </message>
    <message>
        <source>JPEG error #%1</source>
        <translation>JPEG-Fehler Nr. %1</translation>
    </message>
    <message>
        <source>Too many scans in the JPEG picture (more than %1)</source>
        <translation>Zu viele Scans im JPEG-Bild (mehr als %1)</translation>
    </message>
    <message>
        <source>Too many damaged parts in the JPEG picture (more than %1)</source>
        <translation>Zu viele beschädigte Stellen im JPEG-Bild (mehr als %1)</translation>
    </message>
    <message>
        <source>Resampling %1 x %2 pixels to %3 x %4 would take too long (it stretches one side and shrinks the other too far)</source>
        <translation>Das Umrechnen von %1 x %2 Pixeln auf %3 x %4 würde zu lange dauern (eine Seite wird zu weit gestreckt und die andere zu weit gestaucht)</translation>
    </message>
    <message>
        <source>Cannot open file %1: larger than %2, more than Varnel reads of a External Extensions entry</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: größer als %2, mehr als Varnel von einem Eintrag in „External Extensions“ liest</translation>
    </message>
    <message>
        <source>Cannot open file %1: larger than %2, more than Varnel reads of a signing key</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: größer als %2, mehr als Varnel von einem Signaturschlüssel liest</translation>
    </message>
    <message>
        <source>Cannot open file %1: larger than %2, more than Varnel reads of a file of Varnel&apos;s</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: größer als %2, mehr als Varnel von einer eigenen Datei liest</translation>
    </message>
    <message>
        <source>Cannot open file %1: larger than %2, more than Varnel reads of a %3</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: größer als %2, mehr als Varnel von einer Datei %3 liest</translation>
    </message>
    <message>
        <source>Cannot open file %1: %2</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>Cannot create file %1: %2</source>
        <translation>Die Datei %1 kann nicht erstellt werden: %2</translation>
    </message>
    <message>
        <source>Cannot create folder %1: %2</source>
        <translation>Der Ordner %1 kann nicht erstellt werden: %2</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: the profile &quot;%2&quot; at %3 is left out: no such folder</source>
        <translation>%1: Das Profil „%2“ in %3 wird ausgelassen: Der Ordner existiert nicht</translation>
    </message>
    <message>
        <source>%1: the profile &quot;%2&quot; at %3 is left out: not a folder</source>
        <translation>%1: Das Profil „%2“ in %3 wird ausgelassen: Es ist kein Ordner</translation>
    </message>
    <message>
        <source>%1: the profile &quot;%2&quot; at %3 is left out: not a Firefox profile (it holds no prefs.js, times.json or user.js)</source>
        <translation>%1: Das Profil „%2“ in %3 wird ausgelassen: Es ist kein Firefox-Profil (es enthält weder prefs.js noch times.json oder user.js)</translation>
    </message>
    <message>
        <source>%1: line %2 is neither a [section] nor a name=value setting</source>
        <translation>%1: Zeile %2 ist weder ein [Abschnitt] noch eine Einstellung Name=Wert</translation>
    </message>
    <message>
        <source>%1: [%2] names no Path</source>
        <translation>%1: [%2] nennt keinen Path</translation>
    </message>
    <message>
        <source>%1: [%2] skipped: its Path is not UTF-8 text, which Varnel cannot follow</source>
        <translation>%1: [%2] ausgelassen: Sein Path ist kein UTF-8-Text, dem Varnel folgen könnte</translation>
    </message>
    <message>
        <source>%1: not a JSON object</source>
        <translation>%1: kein JSON-Objekt</translation>
    </message>
    <message>
        <source>%1: &quot;profile&quot; is not an object</source>
        <translation>%1: „profile“ ist kein Objekt</translation>
    </message>
    <message>
        <source>%1: no such profile folder</source>
        <translation>%1: Diesen Profilordner gibt es nicht</translation>
    </message>
    <message>
        <source>%1: not a folder</source>
        <translation>%1: kein Ordner</translation>
    </message>
    <message>
        <source>%1: neither a Firefox profile nor a Chromium user data folder</source>
        <translation>%1: weder ein Firefox-Profil noch ein Chromium-Benutzerdatenordner</translation>
    </message>
    <message>
        <source>%1 is a profile folder inside the user data folder %2: name %2 instead (the picture reaches every profile in it)</source>
        <translation>%1 ist ein Profilordner im Benutzerdatenordner %2: Geben Sie stattdessen %2 an (das Bild erreicht jedes Profil darin)</translation>
    </message>
    <message>
        <source>%1: not a user data folder of %2 (it holds no &quot;Local State&quot;)</source>
        <translation>%1: kein Benutzerdatenordner von %2 (er enthält keine Datei „Local State“)</translation>
    </message>
    <message>
        <source>%1 is the folder of Firefox&apos;s profiles, not a profile: name one of them</source>
        <translation>%1 ist der Ordner der Firefox-Profile, kein Profil: Geben Sie eines davon an</translation>
    </message>
    <message>
        <source>%1 is the folder of Firefox&apos;s profiles, not a profile: name one of them: %2</source>
        <translation>%1 ist der Ordner der Firefox-Profile, kein Profil: Geben Sie eines davon an: %2</translation>
    </message>
    <message>
        <source>%1: not a Firefox profile (no profiles.ini lists it, and it lacks the prefs.js and times.json Firefox makes in every profile)</source>
        <translation>%1: kein Firefox-Profil (keine profiles.ini führt es auf, und ihm fehlen prefs.js und times.json, die Firefox in jedem Profil anlegt)</translation>
    </message>
    <message>
        <source>Cannot make the theme&apos;s archive: %1</source>
        <translation>Das Archiv des Designs kann nicht erstellt werden: %1</translation>
    </message>
    <message>
        <source>Cannot make a signing key for the theme</source>
        <translation>Für das Design kann kein Signaturschlüssel erstellt werden</translation>
    </message>
    <message>
        <source>Cannot sign the theme</source>
        <translation>Das Design kann nicht signiert werden</translation>
    </message>
    <message>
        <source>Cannot make the theme&apos;s archive</source>
        <translation>Das Archiv des Designs kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>%1 can be read by others than its owner; make it private (chmod 600 &quot;%1&quot;), or move it away and Varnel makes a new key</source>
        <translation>%1 ist nicht nur für seinen Besitzer lesbar; machen Sie die Datei privat (chmod 600 &quot;%1&quot;) oder verschieben Sie sie, dann erstellt Varnel einen neuen Schlüssel</translation>
    </message>
    <message>
        <source>%1 holds no RSA private key; move it away and Varnel makes a new one</source>
        <translation>%1 enthält keinen privaten RSA-Schlüssel; verschieben Sie die Datei, dann erstellt Varnel einen neuen</translation>
    </message>
    <message>
        <source>Cannot read the theme&apos;s signing key</source>
        <translation>Der Signaturschlüssel des Designs kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>%1: it has a string that is not closed</source>
        <translation>%1: Die Datei enthält eine nicht geschlossene Zeichenkette</translation>
    </message>
    <message>
        <source>%1: it ends inside a comment</source>
        <translation>%1: Die Datei endet in einem Kommentar</translation>
    </message>
    <message>
        <source>%1: it ends inside url( without its &quot;)&quot;</source>
        <translation>%1: Die Datei endet in url( ohne dessen „)“</translation>
    </message>
    <message>
        <source>%1: it closes a rule that was never opened</source>
        <translation>%1: Die Datei schließt eine Regel, die nie geöffnet wurde</translation>
    </message>
    <message>
        <source>%1: it ends inside a rule that is not closed</source>
        <translation>%1: Die Datei endet in einer nicht geschlossenen Regel</translation>
    </message>
    <message>
        <source>%1: it ends inside a bracket that is not closed, %2</source>
        <translation>%1: Die Datei endet in einer nicht geschlossenen Klammer, %2</translation>
    </message>
    <message>
        <source>%1: it ends in a rule without its { } block, %2; finish or remove it</source>
        <translation>%1: Die Datei endet in einer Regel ohne ihren { }-Block, %2; vervollständigen oder entfernen Sie sie</translation>
    </message>
    <message>
        <source>%1: it ends in an at-rule without its &quot;;&quot; or { } block, %2; finish or remove it</source>
        <translation>%1: Die Datei endet in einer @-Regel ohne ihr „;“ oder ihren { }-Block, %2; vervollständigen oder entfernen Sie sie</translation>
    </message>
    <message>
        <source>%1: it ends in a call without its &quot;;&quot;, %2; finish or remove it</source>
        <translation>%1: Die Datei endet in einem Aufruf ohne sein „;“, %2; vervollständigen oder entfernen Sie ihn</translation>
    </message>
    <message>
        <source>%1: it ends in a call Firefox cannot read, %2; mend or remove it</source>
        <translation>%1: Die Datei endet in einem Aufruf, den Firefox nicht lesen kann, %2; korrigieren oder entfernen Sie ihn</translation>
    </message>
    <message>
        <source>%1: Varnel&apos;s block has lost its begin or end line; mend or remove it by hand</source>
        <translation>%1: Dem Block von Varnel fehlt seine Anfangs- oder Endzeile; korrigieren oder entfernen Sie ihn von Hand</translation>
    </message>
    <message>
        <source>%1: Varnel&apos;s line does not start a line; mend or remove it by hand</source>
        <translation>%1: Die Zeile von Varnel steht nicht am Zeilenanfang; korrigieren oder entfernen Sie sie von Hand</translation>
    </message>
    <message>
        <source>%1: Varnel&apos;s line is there twice; remove one by hand</source>
        <translation>%1: Die Zeile von Varnel steht zweimal darin; entfernen Sie eine von Hand</translation>
    </message>
    <message>
        <source>Cannot remove file %1</source>
        <translation>Die Datei %1 kann nicht entfernt werden</translation>
    </message>
    <message>
        <source>Cannot create folder %1</source>
        <translation>Der Ordner %1 kann nicht erstellt werden</translation>
    </message>
    <message>
        <source>Firefox now reads %1: the rules of your own in it, which Firefox ignored until now, take effect too.</source>
        <translation>Firefox liest jetzt %1: Ihre eigenen Regeln darin, die Firefox bisher übergangen hat, wirken nun ebenfalls.</translation>
    </message>
    <message>
        <source>Cannot rename file %1 to %2</source>
        <translation>Die Datei %1 kann nicht in %2 umbenannt werden</translation>
    </message>
    <message>
        <source>%1 had uninstalled Varnel&apos;s theme, so the picture goes in as a new theme.</source>
        <translation>%1 hatte das Design von Varnel deinstalliert; das Bild kommt daher als neues Design hinein.</translation>
    </message>
    <message>
        <source>%1 takes themes only from its own store here: export the theme and load it from the browser&apos;s extensions page</source>
        <translation>%1 nimmt Designs hier nur aus seinem eigenen Store an: Exportieren Sie das Design und laden Sie es über die Erweiterungsseite des Browsers</translation>
    </message>
    <message>
        <source>The picture %1 has no pixels</source>
        <translation>Das Bild %1 hat keine Pixel</translation>
    </message>
    <message>
        <source>Cannot make a PNG picture: %1</source>
        <translation>Es kann kein PNG-Bild erstellt werden: %1</translation>
    </message>
    <message>
        <source>There is no picture to send</source>
        <translation>Es gibt kein Bild zum Senden</translation>
    </message>
</context>
</TS>
