# Pictures compiled into the program, relative to resources/images.
set(ZELTRAVIN_IMAGES
    icon0.png icon0@2x.png
    icon1.png icon1@2x.png
    icon2.png icon2@2x.png
    icon3.png icon3@2x.png
    icon4.png icon4@2x.png
    icon5.png icon5@2x.png
    icon6.png icon6@2x.png
    about.png about@2x.png
    mainicon.png
)
list(TRANSFORM ZELTRAVIN_IMAGES PREPEND ${PROJECT_SOURCE_DIR}/resources/images/ OUTPUT_VARIABLE ZELTRAVIN_IMAGES_ABS)
