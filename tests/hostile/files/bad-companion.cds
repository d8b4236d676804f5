VELT-COLORS 1
Name	Color
Ann	not-a-colour
Bob	$FFFFFFFFFFFF
END 1
